#pragma once

#include "scene/logic/Rgba.h"

#include <array>
#include <optional>
#include <string>

// The back-most layer of the scene: the wallpaper over a dark gradient, with
// a bottom shade and, in the side layouts, a side shade where the lyrics or
// the queue sit. Gradients run from their first stop to their last.
namespace qv::WallpaperBackground {

// Top to bottom; shows while nothing is loaded and where there is no wallpaper.
inline constexpr std::array<GradientStop, 2> baseGradient{{
    {Rgba::grey(0.13), 0},
    {Rgba::grey(0.04), 1},
}};

// Top to bottom: the top half untouched, deepening to 0.3 at the bottom edge.
// The subject cut-out repeats it over the subject alone.
inline constexpr std::array<GradientStop, 3> bottomShade{{
    {Rgba::clear(), 0},
    {Rgba::clear(), 0.5},
    {Rgba::black(0.3), 1},
}};

// The side shade, back to front. A blurred copy of the picture (radius in
// points, not scaled), shown through a leading-to-trailing mask: invisible
// over the leading 42 %, whole from 62 %.
inline constexpr double sideBlurRadius = 60;
inline constexpr std::array<GradientStop, 2> sideBlurMask{{
    {Rgba::clear(), 0.42},
    {Rgba::black(), 0.62},
}};
// Leading to trailing: the trailing side darkened at 0.34 to the edge.
inline constexpr std::array<GradientStop, 2> sideDarkening{{
    {Rgba::clear(), 0.4},
    {Rgba::black(0.34), 0.62},
}};
// Bottom-leading corner to top-trailing corner.
inline constexpr std::array<GradientStop, 2> sideCornerShade{{
    {Rgba::black(0.55), 0},
    {Rgba::clear(), 0.45},
}};

// What the wallpaper layer over the base shows.
enum class Layer { none, video, picture };

// A video path plays at once, whether or not its poster is made; a picture
// shows once it is loaded; otherwise the base shows.
[[nodiscard]] Layer layer(const std::optional<std::string>& path, bool pictureLoaded);

// What the picture load makes of a path: a video's poster frame (which feeds
// only the side shade's blurred copy), the picture file, or nothing.
enum class Load { none, videoPoster, pictureFile };

[[nodiscard]] Load load(const std::optional<std::string>& path);

// The side shade's blurred copy needs a loaded picture or poster.
[[nodiscard]] bool drawsBlurredCopy(bool sideShade, bool pictureLoaded);

} // namespace qv::WallpaperBackground
