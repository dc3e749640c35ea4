#include "scene/logic/Shimmer.h"

#include "scene/logic/ReferenceDate.h"

#include <algorithm>
#include <cmath>

namespace qv::Shimmer {

double phase(double date)
{
    const double t = sinceReferenceDate(date);
    if (!std::isfinite(t))
        return 0;
    double within = std::fmod(t, period);
    if (within < 0)
        within += period;
    const double result = within / period;
    return result < 1 ? result : 0;
}

double bandOffset(double width, double date)
{
    return travelFraction * width * phase(date) - bandFraction * width;
}

int stepsToWait(double date, double interval)
{
    // The band's leading edge reaches the bar's end here; a hair later it is
    // beyond by any rounding of the bar's own arithmetic.
    constexpr double beyondFrom = (1 + bandFraction) / travelFraction + 1e-9;
    const double at = phase(date);
    if (at < beyondFrom || !(interval > 0))
        return 1;
    const double left = (1 - at) * period;
    return static_cast<int>(std::clamp(std::ceil(left / interval), 1.0, period / interval));
}

} // namespace qv::Shimmer
