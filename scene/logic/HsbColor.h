#pragma once

#include "scene/logic/Rgba.h"

namespace qv {

// The sRGB colour of a hue (a fraction of the colour wheel: 0 red, 1/3
// green, 2/3 blue; taken modulo 1), saturation and brightness, each from 0
// to 1 (values outside are held at the ends).
[[nodiscard]] Rgba hsbColor(double hue, double saturation, double brightness, double opacity = 1);

} // namespace qv
