#include "scene/logic/LiquidGlass.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

struct LevelCase {
    GlassLevel level;
    LiquidGlassVariant variant;
    double tintOpacity;
};

class GlassLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(GlassLevelTest, VariantAndBlackTint)
{
    const LevelCase& c = GetParam();
    EXPECT_EQ(liquidGlass(c.level), (LiquidGlassSurface{c.variant, Rgba::black(c.tintOpacity)})) << rawValue(c.level);
}

INSTANTIATE_TEST_SUITE_P(Levels, GlassLevelTest,
                         testing::Values(LevelCase{GlassLevel::clear, LiquidGlassVariant::clear, 0.12},
                                         LevelCase{GlassLevel::balanced, LiquidGlassVariant::clear, 0.24},
                                         LevelCase{GlassLevel::frosted, LiquidGlassVariant::regular, 0.18}));

struct MaterialCase {
    GlassLevel level;
    bool reduceTransparency;
    bool increasedContrast;
    GlassMaterial material;
    std::optional<double> tintOpacity; // of the black laid under the glass; none on the opaque background
};

class GlassMaterialTest : public testing::TestWithParam<MaterialCase> {};

// What a card at each level draws under each accessibility setting, in the
// scene's dark scheme.
TEST_P(GlassMaterialTest, Drawn)
{
    const MaterialCase& c = GetParam();
    const LiquidGlassSurface surface = liquidGlass(c.level);
    EXPECT_EQ(surface.material(c.reduceTransparency, c.increasedContrast), c.material) << rawValue(c.level);
    const std::optional<Rgba> tint = surface.drawnTint(ColorScheme::dark, c.reduceTransparency);
    EXPECT_EQ(tint, c.tintOpacity ? std::optional(Rgba::black(*c.tintOpacity)) : std::nullopt) << rawValue(c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, GlassMaterialTest,
    testing::Values(MaterialCase{GlassLevel::clear, false, false, GlassMaterial::clear, 0.12},
                    MaterialCase{GlassLevel::balanced, false, false, GlassMaterial::clear, 0.24},
                    MaterialCase{GlassLevel::frosted, false, false, GlassMaterial::regular, 0.18},
                    // Increased contrast: always the regular glass, each level keeping its tint.
                    MaterialCase{GlassLevel::clear, false, true, GlassMaterial::regular, 0.12},
                    MaterialCase{GlassLevel::balanced, false, true, GlassMaterial::regular, 0.24},
                    MaterialCase{GlassLevel::frosted, false, true, GlassMaterial::regular, 0.18},
                    // Reduce transparency: the same opaque background everywhere, no tint.
                    MaterialCase{GlassLevel::clear, true, false, GlassMaterial::windowBackground, std::nullopt},
                    MaterialCase{GlassLevel::balanced, true, false, GlassMaterial::windowBackground, std::nullopt},
                    MaterialCase{GlassLevel::frosted, true, true, GlassMaterial::windowBackground, std::nullopt}));

TEST(LiquidGlassTest, UntintedSurfaceUsesTheSchemesDefault)
{
    const LiquidGlassSurface pill{LiquidGlassVariant::clear, std::nullopt};
    EXPECT_EQ(pill.resolvedTint(ColorScheme::dark), Rgba::black(0.24));
    EXPECT_EQ(pill.resolvedTint(ColorScheme::light), Rgba::white(0.2));
    const LiquidGlassSurface tinted{LiquidGlassVariant::clear, Rgba{0.1, 0.2, 0.3, 0.4}};
    EXPECT_EQ(tinted.resolvedTint(ColorScheme::light), (Rgba{0.1, 0.2, 0.3, 0.4}));
}

} // namespace
} // namespace qv
