#include "scene/logic/ReferenceDate.h"
#include "scene/logic/Shimmer.h"
#include "scene/qt/models/FrameClock.h"
#include "scene/qt/models/SceneFeed.h"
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

    // The rest is one wait from the step that finds the band beyond to the
    // next sweep, and ends at once when something else takes the date.
    ClockAtPhase waits(0.5);
    waits.clock.setBandsOnly(true);
    waits.clock.setRunning(true);
    const double beyond = waits.at(0.86);
    ASSERT_TRUE(waits.stepsTo(beyond));
    ASSERT_TRUE(runUntil([&] { return waits.clock.stepsWaited() > 1; })) << "a timer step within the rest";
    EXPECT_EQ(waits.clock.stepsWaited(), Shimmer::stepsToWait(beyond, Shimmer::frameIntervalMs / 1000.0));
    EXPECT_LE(waits.clock.stepsWaited() * Shimmer::frameIntervalMs / 1000.0, (1 - 0.86) * Shimmer::period + 0.034)
        << "the wait ends with the next sweep's first step";
    waits.clock.setBandsOnly(false);
    EXPECT_EQ(waits.clock.stepsWaited(), 1);
    waits.clock.setBandsOnly(true);
    ASSERT_TRUE(waits.stepsTo(waits.at(1.02)));
    EXPECT_EQ(waits.clock.stepsWaited(), 1) << "the band is on its bar again";

    ClockAtPhase border(0.85);
    border.clock.setBandsOnly(true);
    border.clock.setRunning(true);
    border.clock.setBandsOnly(false);
    EXPECT_TRUE(border.stepsTo(border.at(0.9))) << "a step within the band's rest";
    EXPECT_TRUE(border.stepsTo(border.at(0.95)));
}

} // namespace
} // namespace qv::test
