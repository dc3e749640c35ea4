#pragma once

#include "scene/logic/Rgba.h"

#include <QColor>
#include <QGradient>

#include <array>
#include <cstddef>

namespace qv {

[[nodiscard]] inline QColor toQColor(const Rgba& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.opacity));
}

template <size_t N>
void addStops(QGradient& gradient, const std::array<GradientStop, N>& stops)
{
    for (const GradientStop& stop : stops)
        gradient.setColorAt(stop.location, toQColor(stop.color));
}

} // namespace qv
