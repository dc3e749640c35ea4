#include "scene/logic/SceneMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv {
namespace {

using SceneMotion::Curve;

struct NamedCase {
    std::string name;
    Curve::Kind kind;
    double seconds;
    double damping;
};

class NamedMotionTest : public testing::TestWithParam<NamedCase> {};

// Each change of the picture glides with its own curve.
TEST_P(NamedMotionTest, CurveAndLength)
{
    const NamedCase& c = GetParam();
    const auto curve = SceneMotion::named(c.name);
    ASSERT_TRUE(curve) << c.name;
    EXPECT_EQ(*curve, (Curve{c.kind, c.seconds, c.damping})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scene, NamedMotionTest,
                         testing::Values(NamedCase{"glassChange", Curve::Kind::easeInOut, 0.6, 1},
                                         NamedCase{"layoutChange", Curve::Kind::easeInOut, 0.6, 1},
                                         NamedCase{"focusChange", Curve::Kind::spring, 0.8, 0.85},
                                         NamedCase{"cardChange", Curve::Kind::spring, 0.6, 1},
                                         NamedCase{"queueReorder", Curve::Kind::spring, 0.6, 1},
                                         NamedCase{"pictureChange", Curve::Kind::easeInOut, 0.8, 1},
                                         NamedCase{"actionLineChange", Curve::Kind::easeInOut, 0.4, 1},
                                         NamedCase{"wideFillChange", Curve::Kind::spring, 0.8, 1}));

TEST(NamedMotionTest, AnUnknownNameHasNoCurve)
{
    EXPECT_FALSE(SceneMotion::named("fade"));
    EXPECT_FALSE(SceneMotion::named(""));
}

// An ease-in-out is half-way at half its length and over at its end; a
// spring runs until it has settled, longer when it overshoots.
TEST(CurveTest, EndsAtItsTargetAndNotBefore)
{
    const Curve ease{Curve::Kind::easeInOut, 0.6};
    EXPECT_DOUBLE_EQ(ease.length(), 0.6);
    EXPECT_EQ(ease.along(0), 0);
    EXPECT_NEAR(ease.along(0.3), 0.5, 1e-9);
    EXPECT_LT(ease.along(0.1), 0.1 / 0.6); // slow at the start
    EXPECT_EQ(ease.along(0.6), 1);

    const Curve critical = SceneMotion::cardChange;
    EXPECT_GT(critical.length(), 0.6);
    EXPECT_LT(critical.length(), 2 * 0.6);
    EXPECT_NEAR(critical.along(critical.length()), 1, 1e-3);
    EXPECT_LE(critical.along(0.3), 1); // no overshoot

    const Curve bouncy = SceneMotion::focusChange;
    EXPECT_GT(bouncy.length(), critical.length());
    double peak = 0;
    for (double t = 0; t < bouncy.length(); t += 0.01)
        peak = std::max(peak, bouncy.along(t));
    EXPECT_GT(peak, 1);    // it overshoots a little
    EXPECT_LT(peak, 1.05); // and only a little
    EXPECT_NEAR(bouncy.along(bouncy.length()), 1, 2e-3);
}

// The header coming in grows out of a blur; the one leaving blurs and
// shrinks away; the spring's overshoot never makes either brighter than
// itself or sharper than sharp.
TEST(BlurReplaceTest, ComingAndGoing)
{
    using SceneMotion::blurReplace;
    const double r = SceneMotion::blurReplaceRadius;
    const double k = SceneMotion::blurReplaceScale;
    EXPECT_EQ(blurReplace(0, true), (SceneMotion::Replace{0, r, k}));
    EXPECT_EQ(blurReplace(1, true), (SceneMotion::Replace{1, 0, 1}));
    EXPECT_EQ(blurReplace(0, false), (SceneMotion::Replace{1, 0, 1}));
    EXPECT_EQ(blurReplace(1, false), (SceneMotion::Replace{0, r, k}));
    const SceneMotion::Replace half = blurReplace(0.5, true);
    EXPECT_DOUBLE_EQ(half.opacity, 0.5);
    EXPECT_DOUBLE_EQ(half.blur, r / 2);
    const SceneMotion::Replace over = blurReplace(1.03, true);
    EXPECT_EQ(over.opacity, 1);
    EXPECT_EQ(over.blur, 0);
    EXPECT_GT(over.scale, 1);
}

struct MixCase {
    GlassLevel from;
    GlassLevel to;
    double progress;
    bool increasedContrast;
    SceneMotion::GlassMix mix;
};

class GlassMixTest : public testing::TestWithParam<MixCase> {};

// Between two levels the tint's opacity and the regular material's share
// move in proportion; at the ends they are the levels' own.
TEST_P(GlassMixTest, InProportion)
{
    const MixCase& c = GetParam();
    const SceneMotion::GlassMix mix =
        SceneMotion::glassMix(liquidGlass(c.from), liquidGlass(c.to), c.progress, c.increasedContrast);
    EXPECT_NEAR(mix.regularBackdrop, c.mix.regularBackdrop, 1e-9);
    EXPECT_NEAR(mix.tintOpacity, c.mix.tintOpacity, 1e-9);
    EXPECT_NEAR(mix.veil, c.mix.veil, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, GlassMixTest,
    testing::Values(MixCase{GlassLevel::clear, GlassLevel::balanced, 0, false, {0, 0.12, 0}},
                    MixCase{GlassLevel::clear, GlassLevel::balanced, 0.5, false, {0, 0.18, 0}},
                    MixCase{GlassLevel::clear, GlassLevel::balanced, 1, false, {0, 0.24, 0}},
                    MixCase{GlassLevel::balanced, GlassLevel::frosted, 0.5, false, {0.5, 0.21, 0.5}},
                    MixCase{GlassLevel::frosted, GlassLevel::clear, 0.25, false, {0.75, 0.165, 0.75}},
                    MixCase{GlassLevel::frosted, GlassLevel::clear, 1, false, {0, 0.12, 0}},
                    // Increased contrast draws the regular glass at every level:
                    // only the tint moves.
                    MixCase{GlassLevel::clear, GlassLevel::frosted, 0.5, true, {1, 0.15, 1}},
                    // A spring past its end stays at the new level.
                    MixCase{GlassLevel::clear, GlassLevel::frosted, 1.2, false, {1, 0.18, 1}}));

} // namespace
} // namespace qv
