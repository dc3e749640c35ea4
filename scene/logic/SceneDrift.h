#pragma once

#include "scene/logic/SceneGeometry.h"

namespace qv {

// The cards wander slowly against burn-in: x = 10 s sin(t / 97) and
// y = 8 s cos(t / 131), t in seconds since the reference date. The two
// periods (about 609.5 s and 823.1 s) are far apart, so the path rarely repeats.
inline constexpr double driftWidth = 10;
inline constexpr double driftHeight = 8;
inline constexpr double driftXTimescale = 97;
inline constexpr double driftYTimescale = 131;

// The cards' offset in points at `date` (seconds since 1970) and scale s.
[[nodiscard]] SceneOffset drift(double date, double s);

} // namespace qv
