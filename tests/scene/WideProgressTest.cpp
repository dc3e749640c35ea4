#include "scene/logic/WideProgress.h"
#include "tests/scene/SideSessions.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Fill = TurnProgress::Fill;

struct ProgressCase {
    const char* name;
    AgentStatus status;
    std::vector<AgentTodo> todos;
    double turnAgo;                 // the turn started this long before now
    std::optional<double> endedAgo; // done sessions: ended this long before now
    double updatedAgo;
    std::string elapsed;
    std::string statusText;
    Fill fill;
    double fillWidth; // in a bar 200 wide and 7 high
};

class WideProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(WideProgressTest, LabelsAndFill)
{
    const ProgressCase& c = GetParam();
    AgentSession session = test::sideSession("a", c.status);
    session.todos = c.todos;
    session.turnStartedAt = test::sideNow - c.turnAgo;
    session.updatedAt = test::sideNow - c.updatedAgo;
    if (c.endedAgo)
        session.endedAt = test::sideNow - *c.endedAgo;
    const WideProgress progress{.session = session, .now = test::sideNow, .s = 1};
    EXPECT_EQ(progress.elapsedText(), c.elapsed) << c.name;
    EXPECT_EQ(progress.statusText(), c.statusText) << c.name;
    EXPECT_EQ(progress.fill(), c.fill) << c.name;
    EXPECT_DOUBLE_EQ(progress.fillWidth(200), c.fillWidth) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WideProgressTest,
    testing::Values(
        ProgressCase{"working, no todos", AgentStatus::working, {}, 247, {}, 0, "4:07", "live", Fill::shimmer, 0},
        ProgressCase{"working an hour", AgentStatus::working, {}, 3600 + 62, {}, 0, "1:01:02", "live", Fill::shimmer, 0},
        ProgressCase{"three of five", AgentStatus::working, test::todoList(3, 2), 65, {}, 0, "1:05", "3 of 5 done",
                     Fill::fraction, 120},
        // No todo done yet: a dot as wide as the bar is high.
        ProgressCase{"none of four", AgentStatus::working, test::todoList(0, 4), 0, {}, 0, "0:00", "0 of 4 done",
                     Fill::fraction, 7},
        ProgressCase{"waiting", AgentStatus::waiting, {}, 30, {}, 0, "0:30", "waiting", Fill::track, 0},
        ProgressCase{"paused", AgentStatus::paused, {}, 30, {}, 0, "0:30", "paused", Fill::track, 0},
        ProgressCase{"idle", AgentStatus::idle, {}, 30, {}, 0, "0:30", "idle", Fill::track, 0},
        ProgressCase{"paused with todos", AgentStatus::paused, test::todoList(1, 1), 30, {}, 0, "0:30", "1 of 2 done",
                     Fill::fraction, 100},
        // A finished turn stops at its end and fills the bar without todos.
        ProgressCase{"done", AgentStatus::done, {}, 600, 500.0, 0, "1:40", "done", Fill::full, 200},
        ProgressCase{"done without an end time", AgentStatus::done, {}, 600, {}, 300, "5:00", "done", Fill::full, 200},
        ProgressCase{"done with todos", AgentStatus::done, test::todoList(2, 3), 600, 500.0, 0, "1:40", "2 of 5 done",
                     Fill::fraction, 80},
        // A turn that starts in the future (clock skew) reads 0:00.
        ProgressCase{"start in the future", AgentStatus::working, {}, -90, {}, 0, "0:00", "live", Fill::shimmer, 0}));

TEST(WideProgressTest, FillWidthScalesTheDotWithTheScene)
{
    AgentSession session = test::sideSession("a");
    session.todos = test::todoList(0, 3);
    const WideProgress progress{.session = session, .now = test::sideNow, .s = 2};
    EXPECT_DOUBLE_EQ(progress.fillWidth(400), 14);
}

} // namespace
} // namespace qv
