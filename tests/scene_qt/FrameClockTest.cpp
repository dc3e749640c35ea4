#include "scene/logic/ReferenceDate.h"
#include "scene/logic/Shimmer.h"
#include "scene/qt/FrameClock.h"
#include "scene/qt/SceneFeed.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/FeedHarness.h"
#include "tests/support/QtWait.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

// A clock over a feed whose time the test sets, at a given moment of a sweep.
struct ClockAtPhase {
    explicit ClockAtPhase(double phase)
    {
        application();
        const double sweep = std::floor(sinceReferenceDate(harness.clock().now()) / Shimmer::period);
        harness.clock().set(referenceDate + (sweep + 1 + phase) * Shimmer::period);
        clock.setFeed(&feed);
    }
    [[nodiscard]] bool stepsTo(double date)
    {
        harness.clock().set(date);
        return runUntil([&] { return clock.date() == date; });
    }
    [[nodiscard]] double at(double phase)
    {
        const double now = harness.clock().now();
        return now + (phase - Shimmer::phase(now)) * Shimmer::period;
    }

    FeedHarness harness;
    SceneFeed feed{harness.feed(), harness.clock()};
    FrameClock clock;
};

// A clock that serves only bands leaves out the steps while the band lies
// beyond the bar, and steps again as the next sweep begins; whatever else
// comes to take the date gets its steps at once, rest or not.
TEST(FrameClock, ABandsRestEndsWithTheNextSweep)
{
    ClockAtPhase rest(0.85);
    rest.clock.setBandsOnly(true);
    rest.clock.setRunning(true);
    EXPECT_EQ(rest.clock.date(), rest.harness.clock().now()) << "running steps at once";
    EXPECT_TRUE(rest.stepsTo(rest.at(1.02))) << "the next sweep";
    EXPECT_TRUE(rest.stepsTo(rest.at(1.3)));

    ClockAtPhase border(0.85);
    border.clock.setBandsOnly(true);
    border.clock.setRunning(true);
    border.clock.setBandsOnly(false);
    EXPECT_TRUE(border.stepsTo(border.at(0.9))) << "a step within the band's rest";
    EXPECT_TRUE(border.stepsTo(border.at(0.95)));
}

} // namespace
} // namespace qv::test
