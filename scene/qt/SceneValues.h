#pragma once

#include "scene/logic/Rgba.h"

#include <QColor>
#include <QString>

#include <string_view>

// The view logic's plain values as Qt's.
namespace qv {

[[nodiscard]] inline QColor toQColor(const Rgba& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.opacity));
}

[[nodiscard]] inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sets a property's field; whether it changed, so that its setter notifies
// and redraws only then.
template <typename T>
[[nodiscard]] bool assignChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace qv
