#include "scene/logic/DepthMap.h"
#include "scene/logic/SceneComposition.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qv {
namespace {

const SceneSize screen{1512, 982};
const SceneRect title{90, 600, 500, 80};

// A cut-out whose subject has the same opacity everywhere: every rectangle on
// screen has coverage opacity / 255.
DepthMap uniformMap(uint8_t opacity)
{
    DepthMap map;
    map.alpha.fill(opacity);
    map.imageSize = {1512, 982};
    return map;
}

// Just under and just over each threshold.
constexpr uint8_t underPicture = 114; // 0.447 < 0.45
constexpr uint8_t overPicture = 115;  // 0.451
constexpr uint8_t underVideo = 165;   // 0.647 < 0.65
constexpr uint8_t overVideo = 166;    // 0.651
constexpr uint8_t underTitle = 89;    // 0.349 < 0.35
constexpr uint8_t overTitle = 90;     // 0.353

enum class Wall { none, picture, video };

struct Setup {
    std::optional<SaverLayout> layout;
    bool focused = true;
    bool ownClock = false;
    bool showsClock = false;
    Wall wall = Wall::picture;
    bool cutout = false;
    std::optional<uint8_t> map; // the loaded map's uniform opacity
    bool layeredVideo = false;
    SceneRect titleFrame;
};

struct Drawn {
    SaverLayout layout = SaverLayout::classic;
    bool clockBehind = false;
    bool titleBehind = false;
    bool layered = false;
    bool clockBehindLayer = false;
    bool titleBehindLayer = false;
    bool subjectCutoutLayer = false;
    bool clockInFrontLayer = false;
    SideClock sideClock = SideClock::none;
    bool clockInWallpaper = false;
    bool titleInWallpaper = false;

    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "{layout " << static_cast<int>(d.layout) << ", clockBehind " << d.clockBehind << ", titleBehind "
               << d.titleBehind << ", layered " << d.layered << ", rows 2-5 " << d.clockBehindLayer
               << d.titleBehindLayer << d.subjectCutoutLayer << d.clockInFrontLayer << ", sideClock "
               << static_cast<int>(d.sideClock) << ", in wallpaper " << d.clockInWallpaper << d.titleInWallpaper
               << "}";
}

struct CompositionCase {
    const char* name;
    Setup setup;
    Drawn drawn;
};

SceneComposition composed(const Setup& setup, const DepthMap* map)
{
    SceneInputs in;
    in.size = screen;
    in.hasFocused = setup.focused;
    in.appearance.layout = setup.layout;
    in.appearance.ownClock = setup.ownClock;
    in.showsClock = setup.showsClock;
    if (setup.wall == Wall::picture)
        in.backgroundPath = "/home/u/.quorvalent/wallpaper-1.jpg";
    if (setup.wall == Wall::video)
        in.backgroundPath = "/home/u/.quorvalent/wallpaper-1.MOV";
    in.hasCutout = setup.cutout;
    in.hasLayeredVideo = setup.layeredVideo;
    in.depthMap = map;
    in.titleFrame = setup.titleFrame;
    return compose(in);
}

class CompositionTest : public testing::TestWithParam<CompositionCase> {};

TEST_P(CompositionTest, LayersDrawn)
{
    const CompositionCase& c = GetParam();
    const std::optional<DepthMap> map = c.setup.map ? std::optional(uniformMap(*c.setup.map)) : std::nullopt;
    const SceneComposition s = composed(c.setup, map ? &*map : nullptr);
    const Drawn drawn{s.layout,           s.clockBehind,       s.titleBehind,       s.layered,
                      s.clockBehindLayer, s.titleBehindLayer,  s.subjectCutoutLayer, s.clockInFrontLayer,
                      s.sideClock,        s.clockInWallpaper,  s.titleInWallpaper};
    EXPECT_EQ(drawn, c.drawn) << c.name;
}

constexpr auto classic = SaverLayout::classic;
constexpr auto lyrics = SaverLayout::lyrics;
constexpr auto queue = SaverLayout::queue;

// Fields of Drawn in order: layout, clockBehind, titleBehind, layered, rows
// 2 (clock behind), 3 (title behind), 4 (cut-out), 5 (clock in front), row 6
// (side clock), and the clock and title inside a layered video.
INSTANTIATE_TEST_SUITE_P(
    Scenes, CompositionTest,
    testing::Values(
        CompositionCase{"no focus keeps classic whatever the appearance says",
                        {.layout = lyrics, .focused = false, .showsClock = true, .cutout = true, .map = 0, .titleFrame = title},
                        {classic, false, false, false, false, false, false, true, SideClock::none}},
        CompositionCase{"focused without a layout is classic",
                        {.showsClock = true},
                        {classic, false, false, false, false, false, false, true}},
        CompositionCase{"picture: clock behind just under its threshold",
                        {.layout = classic, .ownClock = true, .cutout = true, .map = underPicture},
                        {classic, true, false, false, true, false, true, false}},
        CompositionCase{"picture: clock in front just over its threshold",
                        {.layout = classic, .ownClock = true, .cutout = true, .map = overPicture},
                        {classic, false, false, false, false, false, false, true}},
        CompositionCase{"picture: no map, the clock never goes behind",
                        {.layout = classic, .ownClock = true, .cutout = true},
                        {classic, false, false, false, false, false, false, true}},
        CompositionCase{"a map left from a cut-out that is gone counts for nothing",
                        {.layout = classic, .ownClock = true, .cutout = false, .map = 0},
                        {classic, false, false, false, false, false, false, true}},
        CompositionCase{"the host's clock alone never goes behind",
                        {.layout = classic, .ownClock = false, .showsClock = true, .cutout = true, .map = 0},
                        {classic, false, false, false, false, false, false, true}},
        CompositionCase{"no clock at all",
                        {.layout = classic, .cutout = true, .map = 0},
                        {classic, false, false, false, false, false, false, false}},
        CompositionCase{"layered video: the clock inside the wallpaper",
                        {.layout = classic, .ownClock = true, .wall = Wall::video, .cutout = true, .map = underVideo, .layeredVideo = true},
                        {classic, true, false, true, false, false, false, false, SideClock::none, true, false}},
        CompositionCase{"layered video over its threshold: clock in front",
                        {.layout = classic, .ownClock = true, .wall = Wall::video, .cutout = true, .map = overVideo, .layeredVideo = true},
                        {classic, false, false, true, false, false, false, true}},
        CompositionCase{"video has the looser threshold",
                        {.layout = classic, .ownClock = true, .wall = Wall::video, .cutout = true, .map = overPicture, .layeredVideo = true},
                        {classic, true, false, true, false, false, false, false, SideClock::none, true, false}},
        CompositionCase{"video without a layered video: clock behind, no cut-out over the video",
                        {.layout = classic, .ownClock = true, .wall = Wall::video, .cutout = true, .map = underVideo},
                        {classic, true, false, false, true, false, false, false}},
        CompositionCase{"layered video with a picture wallpaper is not layered",
                        {.layout = classic, .ownClock = true, .cutout = true, .map = underPicture, .layeredVideo = true},
                        {classic, true, false, false, true, false, true, false}},
        CompositionCase{"side layout, own clock: corner clock",
                        {.layout = lyrics, .ownClock = true, .showsClock = true},
                        {lyrics, false, false, false, false, false, false, false, SideClock::corner}},
        CompositionCase{"side layout, own clock without the host's: corner clock",
                        {.layout = queue, .ownClock = true},
                        {queue, false, false, false, false, false, false, false, SideClock::corner}},
        CompositionCase{"side layout, the host's clock alone: big clock",
                        {.layout = lyrics, .showsClock = true},
                        {lyrics, false, false, false, false, false, false, false, SideClock::large}},
        CompositionCase{"side layout, no clock",
                        {.layout = queue},
                        {queue, false, false, false, false, false, false, false, SideClock::none}},
        CompositionCase{"side layout: the own clock never goes behind there",
                        {.layout = lyrics, .ownClock = true, .cutout = true, .map = 0},
                        {lyrics, false, false, false, false, false, false, false, SideClock::corner}},
        CompositionCase{"side title behind just under its threshold",
                        {.layout = lyrics, .cutout = true, .map = underTitle, .titleFrame = title},
                        {lyrics, false, true, false, false, true, true, false}},
        CompositionCase{"side title in front just over its threshold",
                        {.layout = queue, .cutout = true, .map = overTitle, .titleFrame = title},
                        {queue, false, false, false, false, false, false, false}},
        CompositionCase{"side title not yet measured",
                        {.layout = lyrics, .cutout = true, .map = 0},
                        {lyrics, false, false, false, false, false, false, false}},
        CompositionCase{"side title without a map",
                        {.layout = lyrics, .cutout = true, .titleFrame = title},
                        {lyrics, false, false, false, false, false, false, false}},
        CompositionCase{"classic never puts a title behind",
                        {.layout = classic, .cutout = true, .map = 0, .titleFrame = title},
                        {classic, false, false, false, false, false, false, false}},
        CompositionCase{"side title behind a video without layers: no cut-out",
                        {.layout = lyrics, .wall = Wall::video, .cutout = true, .map = 0, .titleFrame = title},
                        {lyrics, false, true, false, false, true, false, false}},
        CompositionCase{"side title inside a layered video",
                        {.layout = queue, .showsClock = true, .wall = Wall::video, .cutout = true, .map = 0, .layeredVideo = true, .titleFrame = title},
                        {queue, false, true, true, false, false, false, false, SideClock::large, false, true}},
        CompositionCase{"no wallpaper counts as a picture",
                        {.layout = classic, .ownClock = true, .wall = Wall::none, .cutout = true, .map = underPicture},
                        {classic, true, false, false, true, false, true, false}}));

struct InsetCase {
    const char* name;
    bool ownClock;
    bool showsClock;
    bool raiseForPassword;
    double top;    // fraction of H
    double bottom; // fraction of H
};

class InsetTest : public testing::TestWithParam<InsetCase> {};

TEST_P(InsetTest, SideLayoutPadding)
{
    const InsetCase& c = GetParam();
    SceneInputs in;
    in.size = screen;
    in.hasFocused = true;
    in.appearance.layout = SaverLayout::lyrics;
    in.appearance.ownClock = c.ownClock;
    in.showsClock = c.showsClock;
    in.raiseForPassword = c.raiseForPassword;
    const SceneComposition s = compose(in);
    EXPECT_DOUBLE_EQ(s.topInset, screen.height * c.top) << c.name;
    EXPECT_DOUBLE_EQ(s.bottomInset, screen.height * c.bottom) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Clocks, InsetTest,
                         testing::Values(InsetCase{"corner clock", true, true, false, 0.12, 0.065},
                                         InsetCase{"corner clock alone", true, false, false, 0.12, 0.065},
                                         InsetCase{"big clock", false, true, false, 0.3, 0.065},
                                         InsetCase{"no clock", false, false, false, 0.3, 0.065},
                                         InsetCase{"room for the password", true, true, true, 0.12, 0.3},
                                         InsetCase{"room for the password, big clock", false, true, true, 0.3, 0.3}));

TEST(SceneCompositionTest, ScaleStyleAndCornerPadding)
{
    SceneInputs in;
    in.size = {3840, 2160};
    in.appearance.clockFont = "New York";
    in.appearance.clockWeight = 400;
    const SceneComposition s = compose(in);
    EXPECT_DOUBLE_EQ(s.s, 2.16);
    EXPECT_EQ(s.style, (ClockStyle{FontDesign::serif, FontWeight::light}));
    EXPECT_DOUBLE_EQ(s.cornerClockTop, 2160 * 0.045);
    EXPECT_DOUBLE_EQ(s.cornerClockTrailing, 3840 * 0.055);
    EXPECT_FALSE(s.sideShade);
    EXPECT_EQ(compose({}).style, (ClockStyle{FontDesign::rounded, FontWeight::semibold}));
}

TEST(SceneCompositionTest, SideShadeFollowsTheLayout)
{
    SceneInputs in;
    in.size = screen;
    in.hasFocused = true;
    in.appearance.layout = SaverLayout::queue;
    EXPECT_TRUE(compose(in).sideShade);
    in.hasFocused = false;
    EXPECT_FALSE(compose(in).sideShade);
}

// A generated cut-out with the subject in the lower half of the picture: the
// clock's rectangle near the top is free of it, so the clock goes behind,
// while a title drawn over the subject stays in front.
TEST(SceneCompositionTest, GeneratedCutoutDecides)
{
    const int width = 302;
    const int height = 196;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = 255;
    const std::optional<DepthMap> map = DepthMap::fromAlpha(pixels, width, height);
    ASSERT_TRUE(map);

    SceneInputs in;
    in.size = screen;
    in.hasFocused = true;
    in.appearance.ownClock = true;
    in.backgroundPath = "/pictures/hill.png";
    in.hasCutout = true;
    in.depthMap = &*map;
    EXPECT_TRUE(compose(in).clockBehind);

    in.appearance.layout = SaverLayout::lyrics;
    in.titleFrame = {90, 700, 500, 80};
    EXPECT_FALSE(compose(in).titleBehind);
    in.titleFrame = {90, 200, 500, 80};
    EXPECT_TRUE(compose(in).titleBehind);
}

} // namespace
} // namespace qv
