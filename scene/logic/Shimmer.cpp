#include "scene/logic/Shimmer.h"

#include "scene/logic/ReferenceDate.h"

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

} // namespace qv::Shimmer
