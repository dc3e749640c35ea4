#pragma once

#include "core/store/BackgroundFile.h"
#include "scene/logic/ClockStyle.h"
#include "scene/logic/SceneGeometry.h"

#include <optional>
#include <string>

namespace qv {

class AgentFeed;
struct DepthMap;

// Whether the clock or the title may sit behind the wallpaper's subject: the
// share of the subject over the text's rectangle must stay below these for
// the text to stay readable. A video moves, so more of it may cover the clock.
inline constexpr double clockBehindVideoThreshold = 0.65;
inline constexpr double clockBehindPictureThreshold = 0.45;
inline constexpr double titleBehindThreshold = 0.35;

// Where the classic clock's digits lie, in base points: centred, this far
// from the top.
inline constexpr double clockSampleWidth = 350;
inline constexpr double clockSampleHeight = 98;
inline constexpr double clockSampleTop = 128;

// Fractions of the scene's height that pad the side layouts' content.
inline constexpr double cornerClockTopInset = 0.12; // under the corner clock
inline constexpr double sideTopInset = 0.3;         // with the big clock or none
inline constexpr double passwordRoomBottomInset = 0.3;
inline constexpr double sideBottomInset = 0.065;
// The corner clock's distance from the top (a fraction of H) and from the
// trailing edge (a fraction of W).
inline constexpr double cornerClockTopPadding = 0.045;
inline constexpr double cornerClockTrailingPadding = 0.055;

// What the scene reads to compose itself.
struct SceneInputs {
    SceneSize size;                         // W and H in points
    bool hasFocused = false;                // the feed has a focused session
    BackgroundFile appearance;              // layout, ownClock, clockFont, clockWeight
    bool showsClock = false;                // the host wants a clock
    std::optional<std::string> backgroundPath;
    bool hasCutout = false;                 // the feed offers a cut-out (a picture's, or a video's matte)
    bool hasLayeredVideo = false;
    const DepthMap* depthMap = nullptr;     // the loaded map of the cut-out, when there is one
    SceneRect titleFrame;                   // where the side layouts drew the title
    bool raiseForPassword = false;

    // The feed's part of the inputs; the host and the scene's own state give the rest.
    [[nodiscard]] static SceneInputs fromFeed(const AgentFeed& feed, SceneSize size, bool showsClock,
                                              const DepthMap* depthMap, SceneRect titleFrame);
};

// The big clock at the top of the side layouts, the small one in the corner, or none.
enum class SideClock { none, corner, large };

// Every decision of one evaluation of the scene.
struct SceneComposition {
    double s = 1;
    SaverLayout layout = SaverLayout::classic;
    bool ownClock = false;
    bool showClock = false;
    ClockStyle style;
    bool videoWallpaper = false;
    bool hasDepthMap = false;
    bool clockBehind = false;
    bool titleBehind = false;
    bool layered = false;

    // Layers, back to front; the wallpaper and the cards are always drawn.
    bool sideShade = false;          // the wallpaper's side shade
    bool clockBehindLayer = false;   // the clock under the subject cut-out
    bool titleBehindLayer = false;   // the title under the subject cut-out
    bool subjectCutoutLayer = false;
    bool clockInFrontLayer = false;
    SideClock sideClock = SideClock::none;
    // Layered only: what the video draws between its picture and its subject.
    bool clockInWallpaper = false;
    bool titleInWallpaper = false;

    // The side layouts' padding, in points.
    double topInset = 0;
    double bottomInset = 0;
    // The corner clock's padding from the top and the trailing edge, in points.
    double cornerClockTop = 0;
    double cornerClockTrailing = 0;

    bool operator==(const SceneComposition&) const = default;
};

[[nodiscard]] SceneComposition compose(const SceneInputs& inputs);

// The classic clock's rectangle in a scene of `size` at scale s.
[[nodiscard]] SceneRect clockSampleRect(SceneSize size, double s);

} // namespace qv
