#include "scene/logic/Easing.h"
#include "scene/logic/WaitingBorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr double start = 1'700'000'000;

TEST(Easing, EaseInOutIsSlowAtBothEnds)
{
    struct Case {
        double x, y, tolerance;
    };
    const std::vector<Case> cases = {
        {-1, 0, 0}, {0, 0, 0}, {0.5, 0.5, 1e-9}, {1, 1, 0}, {2, 1, 0},
        // The curve's own values, as browsers draw it.
        {0.25, 0.1291, 1e-3}, {0.75, 0.8709, 1e-3}, {0.1, 0.0198, 1e-3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::easeInOut(c.x), c.y, c.tolerance) << c.x;
    double last = 0;
    for (int i = 0; i <= 100; ++i) {
        const double y = Easing::easeInOut(i / 100.0);
        EXPECT_GE(y, last) << i;
        last = y;
    }
}

TEST(Easing, SpringSettlesWithinItsResponse)
{
    EXPECT_DOUBLE_EQ(Easing::spring(0, 1, 0.92), 0);
    EXPECT_DOUBLE_EQ(Easing::spring(-1, 1, 0.92), 0);
    EXPECT_NEAR(Easing::spring(1.0, 1.0, 0.92), 1, 0.01);
    EXPECT_NEAR(Easing::spring(0.8, 0.8, 1.0), 1, 0.02);
    EXPECT_GT(Easing::spring(0.2, 1.0, 0.92), 0.2);
    EXPECT_LT(Easing::spring(0.2, 1.0, 0.92), 0.8);
    // Critically damped: never past the target.
    for (int i = 1; i <= 40; ++i)
        EXPECT_LE(Easing::spring(i * 0.05, 0.8, 1.0), 1.0) << i;
}

TEST(WaitingBorder, BreathesBetweenFaintAndBright)
{
    struct Case {
        double seconds;
        double line, glow;
    };
    const std::vector<Case> cases = {
        {0, 0.25, 0},      {0.7, 0.575, 0.275}, {1.4, 0.9, 0.55}, {2.1, 0.575, 0.275},
        {2.8, 0.25, 0},    {4.2, 0.9, 0.55},    {-3, 0.25, 0},
    };
    for (const Case& c : cases) {
        const WaitingBorder::Breath b = WaitingBorder::breath(c.seconds);
        EXPECT_NEAR(b.lineOpacity, c.line, 1e-6) << c.seconds;
        EXPECT_NEAR(b.glowOpacity, c.glow, 1e-6) << c.seconds;
    }
}

// Each waiting period breathes from the faint end, also the second period of
// the same card.
TEST(WaitingBorder, EveryWaitingPeriodStartsItsOwnBreath)
{
    struct Step {
        const char* what;
        double at;                          // seconds after the start
        std::optional<std::string> waiting; // the card's session while it waits
        std::optional<double> since;        // when the breath began, after the step
    };
    const std::vector<Step> steps = {
        {"working", 0, std::nullopt, std::nullopt},
        {"starts to wait", 3, "a", 3},
        {"still waiting a second later", 4, "a", 3},
        {"approved", 9, std::nullopt, std::nullopt},
        {"waits again", 15, "a", 15},
        {"the focus turns to another waiting session", 20, "b", 20},
        {"and back", 22, "a", 22},
    };
    WaitingBorder border;
    for (const Step& step : steps) {
        border.follow(step.waiting, start + step.at);
        if (step.since) {
            ASSERT_TRUE(border.since()) << step.what;
            EXPECT_DOUBLE_EQ(*border.since() - start, *step.since) << step.what;
            EXPECT_TRUE(border.shown());
        } else {
            EXPECT_FALSE(border.since()) << step.what;
            EXPECT_FALSE(border.shown());
        }
    }
    EXPECT_EQ(border.at(start + 22), WaitingBorder::Breath{}) << "faint at the start of the period";
    EXPECT_NEAR(border.at(start + 23.4).lineOpacity, 0.9, 1e-9) << "bright 1.4 s later";
}

} // namespace
} // namespace qv
