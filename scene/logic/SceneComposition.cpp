#include "scene/logic/SceneComposition.h"

#include "core/feed/AgentFeed.h"
#include "core/store/Wallpaper.h"
#include "scene/logic/DepthMap.h"
#include "scene/logic/SceneScale.h"

namespace qv {

namespace {

SaverLayout layoutOf(const SceneInputs& in)
{
    if (!in.hasFocused)
        return SaverLayout::classic;
    return in.appearance.layout.value_or(SaverLayout::classic);
}

// Without a map the subject counts as covering everything, so nothing goes behind it.
double coverage(const DepthMap* map, const SceneRect& rect, SceneSize size)
{
    return map ? map->coverage(rect, size) : 1.0;
}

bool clockGoesBehind(const SceneComposition& c, const DepthMap* map, SceneSize size)
{
    if (c.layout != SaverLayout::classic || !c.ownClock)
        return false;
    const double threshold = c.videoWallpaper ? clockBehindVideoThreshold : clockBehindPictureThreshold;
    return coverage(map, clockSampleRect(size, c.s), size) < threshold;
}

bool titleGoesBehind(const SceneComposition& c, const DepthMap* map, const SceneInputs& in)
{
    if (c.layout == SaverLayout::classic || in.titleFrame.isZero() || !map)
        return false;
    return map->coverage(in.titleFrame, in.size) < titleBehindThreshold;
}

// The corner clock shows when the scene's own clock is chosen, or when the
// host did not ask for the big one.
SideClock sideClockOf(const SceneComposition& c, bool showsClock)
{
    if (c.layout == SaverLayout::classic || !c.showClock)
        return SideClock::none;
    return c.ownClock || !showsClock ? SideClock::corner : SideClock::large;
}

void placeLayers(SceneComposition& c, const SceneInputs& in)
{
    const bool classic = c.layout == SaverLayout::classic;
    const bool clockBehindShown = c.showClock && classic && c.clockBehind;
    const bool titleBehindShown = c.titleBehind && in.hasFocused;
    c.sideShade = !classic;
    c.clockBehindLayer = !c.layered && clockBehindShown;
    c.titleBehindLayer = !c.layered && titleBehindShown;
    // A cut-out is never drawn over a video: its own subject moves.
    c.subjectCutoutLayer = !c.layered && (c.titleBehind || c.clockBehind) && in.hasCutout && !c.videoWallpaper;
    c.clockInFrontLayer = c.showClock && classic && !c.clockBehind;
    c.sideClock = sideClockOf(c, in.showsClock);
    c.clockInWallpaper = c.layered && clockBehindShown;
    c.titleInWallpaper = c.layered && titleBehindShown;
}

void placeInsets(SceneComposition& c, const SceneInputs& in)
{
    const double H = in.size.height;
    const bool cornerClock = c.showClock && (c.ownClock || !in.showsClock);
    c.topInset = H * (cornerClock ? cornerClockTopInset : sideTopInset);
    c.bottomInset = H * (in.raiseForPassword ? passwordRoomBottomInset : sideBottomInset);
    c.cornerClockTop = H * cornerClockTopPadding;
    c.cornerClockTrailing = in.size.width * cornerClockTrailingPadding;
}

} // namespace

SceneRect clockSampleRect(SceneSize size, double s)
{
    return SceneRect{size.width * 0.5 - clockSampleWidth / 2 * s, clockSampleTop * s, clockSampleWidth * s,
                     clockSampleHeight * s};
}

SceneComposition compose(const SceneInputs& in)
{
    SceneComposition c;
    c.s = sceneScale(in.size.height);
    c.layout = layoutOf(in);
    c.ownClock = in.appearance.ownClock.value_or(false);
    c.showClock = c.ownClock || in.showsClock;
    c.style = ClockStyle::make(in.appearance.clockFont, in.appearance.clockWeight);
    c.videoWallpaper = in.backgroundPath && Background::isVideo(*in.backgroundPath);
    // A map outlives the cut-out it was made from only until the next load.
    const DepthMap* map = in.hasCutout ? in.depthMap : nullptr;
    c.hasDepthMap = map != nullptr;
    c.clockBehind = clockGoesBehind(c, map, in.size);
    c.titleBehind = titleGoesBehind(c, map, in);
    c.layered = c.hasDepthMap && in.hasLayeredVideo && c.videoWallpaper;
    placeLayers(c, in);
    placeInsets(c, in);
    return c;
}

SceneInputs SceneInputs::fromFeed(const AgentFeed& feed, SceneSize size, bool showsClock, const DepthMap* depthMap,
                                  SceneRect titleFrame)
{
    return SceneInputs{
        .size = size,
        .hasFocused = feed.focused().has_value(),
        .appearance = feed.appearance(),
        .showsClock = showsClock,
        .backgroundPath = feed.backgroundPath(),
        .hasCutout = feed.cutoutPath().has_value(),
        .hasLayeredVideo = feed.layeredVideoPath().has_value(),
        .depthMap = depthMap,
        .titleFrame = titleFrame,
        .raiseForPassword = feed.raiseForPassword(),
    };
}

} // namespace qv
