#pragma once

#include <optional>

namespace qv {

// The preview window's first size and its minimum, in points: the main
// screen's shape, at most 85 % of the visible height, at most 1280 points
// wide and never larger than the screen.
struct PreviewGeometry {
    double width = 0;
    double height = 0;
    double minimumWidth = 0;
    double minimumHeight = 0;
    double aspect = 0; // width : height of the screen

    bool operator==(const PreviewGeometry&) const = default;
};

inline constexpr double previewFallbackWidth = 1512;
inline constexpr double previewFallbackHeight = 982;
// The visible height's 85 % when there is no main screen.
inline constexpr double previewFallbackVisibleHeight = 703.8;
inline constexpr double previewHeightShare = 0.85;
inline constexpr double previewMaximumWidth = 1280;
inline constexpr double previewMinimumWidth = 640;

struct ScreenSize {
    double width = 0;
    double height = 0;
    double visibleHeight = 0; // without panels and docks
};

// Nothing for the screen: no main screen.
[[nodiscard]] PreviewGeometry previewGeometry(const std::optional<ScreenSize>& screen);

// The window has no frame, so its own edges resize it: a press this close to
// an edge, in points, starts the window manager's resize from there.
inline constexpr double previewResizeBand = 6;

// The edges of a window that a press at (x, y) resizes from, as bits:
// top 1, left 2, right 4, bottom 8, as Qt counts them; 0 inside, where a press
// moves it.
enum PreviewEdge : int { previewTop = 1, previewLeft = 2, previewRight = 4, previewBottom = 8 };
[[nodiscard]] int previewResizeEdges(double x, double y, double width, double height);

struct PreviewSize {
    double width = 0;
    double height = 0;
    bool operator==(const PreviewSize&) const = default;
};

// The size that keeps the screen's shape after a resize to width × height:
// the side being dragged leads and the other follows, so a drag at the top
// or bottom edge alone sets the width, any other the height.
[[nodiscard]] PreviewSize previewShapedSize(double width, double height, double aspect, int edges);

} // namespace qv
