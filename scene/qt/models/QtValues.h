#pragma once

#include "scene/logic/Rgba.h"
#include "scene/logic/SymbolGlyphs.h"
#include "scene/logic/TurnProgress.h"

#include <QColor>
#include <QGradient>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

// The view logic's values as Qt's views take them.
namespace qv {

[[nodiscard]] inline QColor toQColor(const Rgba& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.opacity));
}

// A gradient's stops as the view logic lists them.
template <size_t N>
void addStops(QGradient& gradient, const std::array<GradientStop, N>& stops)
{
    for (const GradientStop& stop : stops)
        gradient.setColorAt(stop.location, toQColor(stop.color));
}

[[nodiscard]] inline QString text(std::string_view raw)
{
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

// The icon font's glyph name of a symbol of the scene.
[[nodiscard]] inline QString glyph(std::string_view symbol)
{
    return QString::fromStdString(SymbolGlyphs::glyph(symbol));
}

// The name a progress bar takes for a turn's fill (its `fill`).
[[nodiscard]] inline QString fillName(TurnProgress::Fill fill)
{
    switch (fill) {
    case TurnProgress::Fill::track: return QStringLiteral("track");
    case TurnProgress::Fill::fraction: return QStringLiteral("fraction");
    case TurnProgress::Fill::shimmer: return QStringLiteral("shimmer");
    case TurnProgress::Fill::full: return QStringLiteral("full");
    }
    return QStringLiteral("track");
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

// Named base lengths times the scene scale s: what a view's `sizes` gives.
[[nodiscard]] inline QVariantMap scaledSizes(std::initializer_list<std::pair<const char*, double>> bases, double s)
{
    QVariantMap sizes;
    for (const auto& [name, base] : bases)
        sizes.insert(QString::fromLatin1(name), base * s);
    return sizes;
}

} // namespace qv
