#include "scene/logic/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::Easing {

namespace {

// The Bézier curve's control points; its ends are (0, 0) and (1, 1).
constexpr double x1 = 0.42;
constexpr double y1 = 0;
constexpr double x2 = 0.58;
constexpr double y2 = 1;

double bezier(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

// The curve's parameter at which its x is `x`: Newton's steps, then
// bisection where the slope is too flat for them.
double parameterFor(double x)
{
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double slope = bezierSlope(t, x1, x2);
        if (std::abs(slope) < 1e-6)
            break;
        const double next = t - (bezier(t, x1, x2) - x) / slope;
        if (next < 0 || next > 1)
            break;
        t = next;
    }
    if (std::abs(bezier(t, x1, x2) - x) < 1e-7)
        return t;
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        t = (low + high) / 2;
        (bezier(t, x1, x2) < x ? low : high) = t;
    }
    return t;
}

} // namespace

double easeInOut(double x)
{
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    return bezier(parameterFor(x), y1, y2);
}

double spring(double seconds, double response, double damping)
{
    if (!(seconds > 0) || !(response > 0))
        return seconds > 0 ? 1 : 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::clamp(damping, 0.0, 1.0);
    const double decay = std::exp(-zeta * omega * seconds);
    if (zeta >= 1)
        return 1 - decay * (1 + omega * seconds);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(omegaD * seconds) + zeta * omega / omegaD * std::sin(omegaD * seconds));
}

} // namespace qv::Easing
