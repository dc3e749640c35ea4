#pragma once

#include "scene/logic/SymbolGlyphs.h"
#include "scene/qt/SceneValues.h"

#include <QGradient>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

// The view logic's values as the side views take them; the plain colour and
// text conversions are the scene's own.
namespace qv {

// A gradient's stops as the view logic lists them.
template <size_t N>
void addStops(QGradient& gradient, const std::array<GradientStop, N>& stops)
{
    for (const GradientStop& stop : stops)
        gradient.setColorAt(stop.location, toQColor(stop.color));
}

[[nodiscard]] inline QString text(std::string_view raw)
{
    return toQString(raw);
}

// The icon font's glyph name of a symbol of the scene.
[[nodiscard]] inline QString glyph(std::string_view symbol)
{
    return QString::fromStdString(SymbolGlyphs::glyph(symbol));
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
