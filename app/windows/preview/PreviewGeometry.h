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

} // namespace qv
