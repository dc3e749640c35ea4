#pragma once

namespace qv {

// Every length of the scene is a base number in points times the scene
// scale s, so the scene keeps its proportions on any screen. The floor keeps
// a tiny preview legible.
inline constexpr double minimumScale = 0.12;
// The scene height at which s is 1.
inline constexpr double scaleReferenceHeight = 1000;

// s for a scene `height` points high; a height that is not a number gives the floor.
[[nodiscard]] inline double sceneScale(double height)
{
    const double s = height / scaleReferenceHeight;
    return s > minimumScale ? s : minimumScale;
}

} // namespace qv
