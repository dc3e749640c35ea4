#include "scene/logic/SessionLines.h"
#include "tests/scene/SideSessions.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

using test::sideNow;

struct LineCase {
    const char* name;
    AgentStatus status;
    std::string verb;
    std::string object;
    std::string attention;
    std::vector<AgentTodo> todos;
    std::optional<double> endedAt; // seconds before now
    double updatedAgo = 0;
    double turnLength = 0;         // seconds from the turn's start to its end
    std::string actionLine;
    std::string statusLine;
};

AgentSession sessionOf(const LineCase& c)
{
    AgentSession s = test::sideSession("a", c.status);
    s.actionVerb = c.verb;
    s.actionObject = c.object;
    s.attention = c.attention;
    s.todos = c.todos;
    s.updatedAt = sideNow - c.updatedAgo;
    if (c.endedAt)
        s.endedAt = sideNow - *c.endedAt;
    s.turnStartedAt = s.endTime() - c.turnLength;
    return s;
}

class SessionLinesTest : public testing::TestWithParam<LineCase> {};

TEST_P(SessionLinesTest, ActionAndStatusLines)
{
    const AgentSession session = sessionOf(GetParam());
    EXPECT_EQ(actionLine(session, sideNow), GetParam().actionLine) << GetParam().name;
    EXPECT_EQ(statusLine(session), GetParam().statusLine) << GetParam().name;
}

const auto working = AgentStatus::working;
const auto done = AgentStatus::done;

INSTANTIATE_TEST_SUITE_P(
    Statuses, SessionLinesTest,
    testing::Values(
        LineCase{"verb and object", working, "Editing", "App.swift", "", {}, {}, 0, 0, "Editing App.swift",
                 "Editing App.swift"},
        LineCase{"verb alone", working, "Thinking", "", "", {}, {}, 0, 0, "Thinking", "Thinking"},
        LineCase{"object alone", working, "", "main.cpp", "", {}, {}, 0, 0, "main.cpp", "main.cpp"},
        LineCase{"nothing to say", working, "", "", "", {}, {}, 0, 0, "Working", "Working"},
        // The current todo stands in for a missing verb in the column, never in the queue.
        LineCase{"todo without a verb", working, "", "", "", test::todoList(1, 2, "Write tests"), {}, 0, 0,
                 "Write tests", "Working"},
        LineCase{"todo without a verb, with an object", working, "", "main.cpp", "",
                 test::todoList(0, 1, "Write tests"), {}, 0, 0, "Write tests", "main.cpp"},
        LineCase{"verb beats the todo", working, "Running", "ctest", "", test::todoList(1, 2, "Write tests"), {}, 0,
                 0, "Running ctest", "Running ctest"},
        LineCase{"todos, none in progress", working, "", "", "", test::todoList(1, 2), {}, 0, 0, "Working",
                 "Working"},
        LineCase{"waiting with a question", AgentStatus::waiting, "Wants to run", "rm -rf build",
                 "Needs your approval to run rm", {}, {}, 0, 0, "Needs your approval to run rm",
                 "Needs your approval to run rm"},
        LineCase{"waiting without one", AgentStatus::waiting, "", "", "", {}, {}, 0, 0, "Needs your approval",
                 "Needs your approval"},
        LineCase{"paused", AgentStatus::paused, "Editing", "x", "", {}, {}, 0, 0, "Paused", "Paused"},
        LineCase{"idle", AgentStatus::idle, "", "", "", {}, {}, 0, 0, "Idle", "Idle"},
        LineCase{"finished just now", done, "", "", "", {}, 4.0, 0, 42, "Finished just now · took 42s", "Finished"},
        LineCase{"finished minutes ago", done, "", "", "", {}, 300.0, 0, 3900, "Finished 5m ago · took 1h 5m",
                 "Finished"},
        LineCase{"finished, fraction of a second under 10 s", done, "", "", "", {}, 9.9, 0, 0,
                 "Finished just now · took 0s", "Finished"},
        // Without an end time the last update is the end.
        LineCase{"finished without an end time", done, "", "", "", {}, {}, 180, 42, "Finished 3m ago · took 42s",
                 "Finished"},
        // A clock that went back shows no negative ages or lengths.
        LineCase{"finished in the future", done, "", "", "", {}, -60.0, 0, -5, "Finished just now · took 0s",
                 "Finished"},
        LineCase{"finished hours ago", done, "", "", "", {}, 30 * 3600.0 + 59, 0, 26 * 3600 + 180,
                 "Finished 30h ago · took 26h 3m", "Finished"}));

} // namespace
} // namespace qv
