#pragma once

#include "core/store/BackgroundFile.h"
#include "scene/logic/Rgba.h"

#include <optional>

namespace qv {

// The glass material a surface asks for.
enum class LiquidGlassVariant { clear, regular };

enum class ColorScheme { dark, light };

// What a glass surface actually draws under its content.
enum class GlassMaterial {
    windowBackground, // opaque: the user asked for less transparency
    clear,
    regular,
};

// The tint opacities of the glass levels (the tint is always black) and the
// default tints of surfaces built without one.
inline constexpr double clearTintOpacity = 0.12;
inline constexpr double balancedTintOpacity = 0.24;
// The frosted level pairs the regular material with a lighter tint than balanced.
inline constexpr double frostedTintOpacity = 0.18;
inline constexpr double darkDefaultTintOpacity = 0.24;
inline constexpr double lightDefaultTintOpacity = 0.2;

// The glass backdrops' blur as a fraction of the scene's height: the clear
// glass lets the wallpaper's shapes through, the regular one only its colours.
inline constexpr double clearGlassBlur = 0.016;
inline constexpr double regularGlassBlur = 0.045;

// The blur behind a material; none behind the opaque one.
[[nodiscard]] double backdropBlur(GlassMaterial material);

// A translucent glass surface cut to a shape, under every card, pill and
// lyrics box of the scene.
struct LiquidGlassSurface {
    LiquidGlassVariant variant = LiquidGlassVariant::clear;
    std::optional<Rgba> tint;

    bool operator==(const LiquidGlassSurface&) const = default;

    // The tint, or the colour scheme's default: black at 0.24 in the dark
    // scheme the scene uses, white at 0.2 in a light one.
    [[nodiscard]] Rgba resolvedTint(ColorScheme scheme) const;

    // Reduce transparency draws the opaque window background and no tint;
    // otherwise increased contrast or the regular variant give the regular
    // glass, and everything else the clear glass.
    [[nodiscard]] GlassMaterial material(bool reduceTransparency, bool increasedContrast) const;

    // The tint laid under the glass; nothing on the opaque background.
    [[nodiscard]] std::optional<Rgba> drawnTint(ColorScheme scheme, bool reduceTransparency) const;
};

// The surface of the user's glass strength: the variant and a black tint.
[[nodiscard]] LiquidGlassSurface liquidGlass(GlassLevel level);

} // namespace qv
