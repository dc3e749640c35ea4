#include "scene/logic/SceneDrift.h"

#include "scene/logic/ReferenceDate.h"

#include <cmath>

namespace qv {

SceneOffset drift(double date, double s)
{
    const double t = sinceReferenceDate(date);
    return SceneOffset{driftWidth * s * std::sin(t / driftXTimescale), driftHeight * s * std::cos(t / driftYTimescale)};
}

} // namespace qv
