#include "app/support/QuitDeadline.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;

// A teardown stuck behind a decode that never ends: the deadline ends the
// process with the exit code the event loop gave.
TEST(QuitDeadlineDeathTest, EndsATeardownThatWaitsForGood)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            endProcessWithin(50ms, 7);
            std::this_thread::sleep_for(1h);
        },
        testing::ExitedWithCode(7), "quitting without waiting for background work");
}

// A teardown that ends in time keeps its own exit.
TEST(QuitDeadlineDeathTest, LeavesATimelyTeardownAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            endProcessWithin(1h, 7);
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
} // namespace qv
