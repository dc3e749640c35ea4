#include "scene/logic/LiquidGlass.h"

namespace qv {

Rgba LiquidGlassSurface::resolvedTint(ColorScheme scheme) const
{
    if (tint)
        return *tint;
    return scheme == ColorScheme::dark ? Rgba::black(darkDefaultTintOpacity) : Rgba::white(lightDefaultTintOpacity);
}

GlassMaterial LiquidGlassSurface::material(bool reduceTransparency, bool increasedContrast) const
{
    if (reduceTransparency)
        return GlassMaterial::windowBackground;
    if (increasedContrast || variant == LiquidGlassVariant::regular)
        return GlassMaterial::regular;
    return GlassMaterial::clear;
}

std::optional<Rgba> LiquidGlassSurface::drawnTint(ColorScheme scheme, bool reduceTransparency) const
{
    if (reduceTransparency)
        return std::nullopt;
    return resolvedTint(scheme);
}

double backdropBlur(GlassMaterial material)
{
    switch (material) {
    case GlassMaterial::windowBackground:
        return 0;
    case GlassMaterial::clear:
        return clearGlassBlur;
    case GlassMaterial::regular:
        return regularGlassBlur;
    }
    return 0;
}

LiquidGlassSurface liquidGlass(GlassLevel level)
{
    switch (level) {
    case GlassLevel::clear:
        return {LiquidGlassVariant::clear, Rgba::black(clearTintOpacity)};
    case GlassLevel::balanced:
        return {LiquidGlassVariant::clear, Rgba::black(balancedTintOpacity)};
    case GlassLevel::frosted:
        return {LiquidGlassVariant::regular, Rgba::black(frostedTintOpacity)};
    }
    return {LiquidGlassVariant::clear, Rgba::black(clearTintOpacity)};
}

} // namespace qv
