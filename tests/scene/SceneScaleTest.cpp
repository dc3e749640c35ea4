#include "scene/logic/SceneComposition.h"
#include "scene/logic/SceneDrift.h"
#include "scene/logic/SceneScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace qv {
namespace {

struct ScaleCase {
    double height;
    double s;
};

class SceneScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(SceneScaleTest, FromTheHeight)
{
    EXPECT_DOUBLE_EQ(sceneScale(GetParam().height), GetParam().s) << GetParam().height;
}

INSTANTIATE_TEST_SUITE_P(Heights, SceneScaleTest,
                         testing::Values(ScaleCase{100, 0.12}, ScaleCase{120, 0.12}, ScaleCase{121, 0.121},
                                         ScaleCase{982, 0.982}, ScaleCase{1000, 1.0}, ScaleCase{1080, 1.08},
                                         ScaleCase{1440, 1.44}, ScaleCase{2160, 2.16}, ScaleCase{0, 0.12},
                                         ScaleCase{-50, 0.12},
                                         ScaleCase{std::numeric_limits<double>::quiet_NaN(), 0.12}));

TEST(ClockSampleTest, CentredUnderTheTop)
{
    EXPECT_EQ(clockSampleRect({2000, 1000}, 1.0), (SceneRect{825, 128, 350, 98}));
    EXPECT_EQ(clockSampleRect({1000, 500}, 0.5), (SceneRect{412.5, 64, 175, 49}));
}

struct DriftCase {
    double t; // seconds since the reference date
    double s;
    double x;
    double y;
};

class DriftTest : public testing::TestWithParam<DriftCase> {};

TEST_P(DriftTest, Offset)
{
    const DriftCase& c = GetParam();
    const SceneOffset offset = drift(978307200 + c.t, c.s);
    // Dates near 1e9 s carry about 1e-7 s of rounding.
    EXPECT_NEAR(offset.x, c.x, 1e-6) << c.t;
    EXPECT_NEAR(offset.y, c.y, 1e-6) << c.t;
}

constexpr double pi = std::numbers::pi;

INSTANTIATE_TEST_SUITE_P(
    Moments, DriftTest,
    testing::Values(DriftCase{0, 1, 0, 8}, DriftCase{0, 2, 0, 16},
                    // A quarter turn of each wave: the x offset at its widest, the y offset through 0.
                    DriftCase{97 * pi / 2, 1, 10, 8 * std::cos(97 * pi / 2 / 131)},
                    DriftCase{131 * pi / 2, 1, 10 * std::sin(131 * pi / 2 / 97), 0},
                    DriftCase{97 * pi * 1.5, 0.5, -5, 4 * std::cos(97 * pi * 1.5 / 131)},
                    DriftCase{131 * pi, 1.5, 15 * std::sin(131 * pi / 97), -12},
                    // Before the reference date the waves run on.
                    DriftCase{-97 * pi / 2, 1, -10, 8 * std::cos(97 * pi / 2 / 131)}));

TEST(DriftTest, RealDatesStayWithinBounds)
{
    for (double date = 1'700'000'000; date < 1'700'000'000 + 3 * 823.1; date += 7.3) {
        const SceneOffset offset = drift(date, 1.5);
        ASSERT_LE(std::abs(offset.x), 15.0) << date;
        ASSERT_LE(std::abs(offset.y), 12.0) << date;
    }
    // One period of x later the x offset repeats.
    const double period = 2 * pi * 97;
    EXPECT_NEAR(drift(1'700'000'000 + period, 1).x, drift(1'700'000'000, 1).x, 1e-6);
}

} // namespace
} // namespace qv
