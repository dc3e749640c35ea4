#include "scene/logic/HsbColor.h"

#include <algorithm>
#include <cmath>

namespace qv {

Rgba hsbColor(double hue, double saturation, double brightness, double opacity)
{
    const double h = std::isfinite(hue) ? hue - std::floor(hue) : 0;
    const double sat = std::clamp(saturation, 0.0, 1.0);
    const double v = std::clamp(brightness, 0.0, 1.0);
    const double sector = h * 6;
    const int i = std::min(static_cast<int>(sector), 5);
    const double f = sector - i;
    const double p = v * (1 - sat);
    const double q = v * (1 - sat * f);
    const double t = v * (1 - sat * (1 - f));
    switch (i) {
    case 0: return {v, t, p, opacity};
    case 1: return {q, v, p, opacity};
    case 2: return {p, v, t, opacity};
    case 3: return {p, q, v, opacity};
    case 4: return {t, p, v, opacity};
    default: return {v, p, q, opacity};
    }
}

} // namespace qv
