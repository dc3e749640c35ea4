#include "scene/logic/SceneMotion.h"

#include "scene/logic/Easing.h"
#include "scene/logic/PlayerColumn.h"
#include "scene/logic/WideProgress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace qv::SceneMotion {

namespace {

// Within a thousandth of the target.
constexpr double settled = 1e-3;

double lerp(double from, double to, double t) { return from + (to - from) * t; }

double weight(const LiquidGlassSurface& surface, bool increasedContrast)
{
    return surface.material(false, increasedContrast) == GlassMaterial::regular ? 1 : 0;
}

} // namespace

double Curve::along(double elapsed) const
{
    if (kind == Kind::spring)
        return Easing::spring(elapsed, seconds, damping);
    return Easing::easeInOut(seconds > 0 ? elapsed / seconds : 1);
}

double Curve::length() const
{
    if (kind == Kind::easeInOut || !(seconds > 0))
        return std::max(0.0, seconds);
    // The spring's distance from its target stays under its envelope:
    // e^(-zeta w t) (1 + w t) when critically damped, e^(-zeta w t) / sqrt(1 - zeta^2) below.
    const double omega = 2 * std::numbers::pi / seconds;
    const double zeta = std::clamp(damping, 0.05, 1.0);
    double t = 0;
    const double step = seconds / 100;
    auto envelope = [&](double at) {
        const double decay = std::exp(-zeta * omega * at);
        return zeta >= 1 ? decay * (1 + omega * at) : decay / std::sqrt(1 - zeta * zeta);
    };
    while (envelope(t) > settled)
        t += step;
    return t;
}

std::optional<Curve> named(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Curve>, 8> curves{{
        {"actionLineChange", Curve{Curve::Kind::easeInOut, PlayerColumn::actionLineFade}},
        {"wideFillChange", Curve{Curve::Kind::spring, WideProgress::fillResponse, 1.0}},
        {"glassChange", glassChange},
        {"layoutChange", layoutChange},
        {"focusChange", focusChange},
        {"cardChange", cardChange},
        {"queueReorder", queueReorder},
        {"pictureChange", pictureChange},
    }};
    for (const auto& [key, curve] : curves)
        if (key == name)
            return curve;
    return std::nullopt;
}

Replace blurReplace(double progress, bool coming)
{
    // A spring may overshoot: the header never turns brighter than itself
    // nor sharper than sharp.
    const double shown = std::clamp(coming ? progress : 1 - progress, 0.0, 1.0);
    const double grown = coming ? progress : 1 - progress;
    return {shown, (1 - shown) * blurReplaceRadius, lerp(blurReplaceScale, 1, grown)};
}

GlassMix glassMix(const LiquidGlassSurface& from, const LiquidGlassSurface& to, double progress,
                  bool increasedContrast)
{
    const double t = std::clamp(progress, 0.0, 1.0);
    const double regular = lerp(weight(from, increasedContrast), weight(to, increasedContrast), t);
    const double tint =
        lerp(from.resolvedTint(ColorScheme::dark).opacity,
                            to.resolvedTint(ColorScheme::dark).opacity, t);
    return {regular, tint, regular};
}

} // namespace qv::SceneMotion
