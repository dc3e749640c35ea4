#include "app/agents/AgentControl.h"
#include "tests/app/FakeProc.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Pids = std::map<std::string, int32_t>;

const std::string idA = "11111111-2222-4333-8444-555555555555";
const std::string idB = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

AgentSession session(std::string id, std::string agent, std::string cwd, AgentStatus status, double updatedAt)
{
    AgentSession s;
    s.id = std::move(id);
    s.agent = std::move(agent);
    s.cwd = std::move(cwd);
    s.status = status;
    s.updatedAt = updatedAt;
    return s;
}

struct Case {
    std::string name;
    std::vector<test::FakeProcess> processes;
    std::vector<AgentSession> sessions;
    Pids expected;
};

Pids placed(const Case& c)
{
    test::FakeProc proc;
    for (const test::FakeProcess& p : c.processes)
        proc.put(p);
    AgentControl control(proc.procFs(), test::recordingSignals(std::make_shared<test::SignalRecord>()));
    return control.processes(c.sessions, control.table());
}

TEST(SessionProcesses, SessionsAreTiedToTheirAgentsRootProcess)
{
    using enum AgentStatus;
    const Case cases[] = {
        {"a session id on the command line, known session or not",
         {{.pid = 100, .args = {"node", "/usr/lib/node_modules/.bin/claude", "--resume", idA}, .cwd = "/w"}},
         {},
         {{idA, 100}}},
        {"a later process with the same id replaces the earlier one",
         {{.pid = 100, .args = {"claude", "--resume", idA}}, {.pid = 101, .args = {"claude", "-r", idA}}},
         {},
         {{idA, 101}}},
        {"a child of an agent of its own kind is never a root",
         {{.pid = 100, .args = {"claude", "--resume", idA}},
          {.pid = 101, .ppid = 100, .args = {"claude", "--session-id", idB}}},
         {},
         {{idA, 100}}},
        {"a child of another kind is a root of its own",
         {{.pid = 100, .args = {"claude", "--resume", idA}},
          {.pid = 101, .ppid = 100, .args = {"codex", "--resume", idB}}},
         {},
         {{idA, 100}, {idB, 101}}},
        {"an upper-case id falls back to the working directory",
         {{.pid = 100, .args = {"claude", "--resume", "11111111-2222-4333-8444-55555555555A"}, .cwd = "/w"}},
         {session("s1", "Claude", "/w", working, 5)},
         {{"s1", 100}}},
        {"two unidentified processes of one agent in one directory",
         {{.pid = 100, .args = {"claude"}, .cwd = "/w"}, {.pid = 101, .args = {"claude"}, .cwd = "/w"}},
         {session("s1", "Claude", "/w", working, 5)},
         {}},
        {"the one live session of the directory",
         {{.pid = 100, .args = {"codex"}, .cwd = "/w"}},
         {session("old", "Codex", "/w", done, 9), session("live", "Codex", "/w", working, 5)},
         {{"live", 100}}},
        {"two live sessions: ambiguous",
         {{.pid = 100, .args = {"codex"}, .cwd = "/w"}},
         {session("a", "Codex", "/w", working, 5), session("b", "Codex", "/w", waiting, 6)},
         {}},
        {"no live session: the one updated last",
         {{.pid = 100, .args = {"codex"}, .cwd = "/w"}},
         {session("a", "Codex", "/w", done, 5), session("b", "Codex", "/w", idle, 8), session("c", "Codex", "/w", done, 8)},
         {{"b", 100}}},
        {"no session in the directory",
         {{.pid = 100, .args = {"codex"}, .cwd = "/w"}},
         {session("a", "Codex", "/elsewhere", working, 5), session("b", "Claude", "/w", working, 5)},
         {}},
        {"a session placed by its id is not offered to the directory rule",
         {{.pid = 100, .args = {"claude", "--resume", idA}, .cwd = "/w"}, {.pid = 101, .args = {"claude"}, .cwd = "/w"}},
         {session(idA, "Claude", "/w", working, 9), session("older", "Claude", "/w", done, 1)},
         {{idA, 100}, {"older", 101}}},
        {"an agent whose directory cannot be read",
         {{.pid = 100, .args = {"opencode"}}},
         {session("a", "OpenCode", "", working, 5)},
         {}},
        {"a hook-only session (no directory) is found only by its id",
         {{.pid = 100, .args = {"opencode"}, .cwd = "/w"}},
         {session("a", "OpenCode", "", working, 5)},
         {}},
        {"one-shot runs and other programs are no agents",
         {{.pid = 100, .args = {"claude", "-p", "hi", "--resume", idA}, .cwd = "/w"},
          {.pid = 101, .args = {"env", "X=1", "claude"}, .cwd = "/w"},
          {.pid = 102, .args = {"codex", "exec", "fix"}, .cwd = "/w"}},
         {session("a", "Claude", "/w", working, 5), session("b", "Codex", "/w", working, 5)},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placed(c), c.expected) << c.name;
}

// Sessions and processes from one scan to the next: a session keeps the very
// process it was tied to (its id and start time), and once that has ended the
// session is dead and the folder's next agent is another session's.
class SessionsAcrossScans : public testing::Test {
protected:
    test::FakeProc proc;
    AgentControl control{proc.procFs(), test::recordingSignals(std::make_shared<test::SignalRecord>())};
    double now = 1000;

    Pids scan(const std::vector<AgentSession>& sessions)
    {
        now += 1;
        return control.processes(sessions, control.table(), now);
    }
    void startClaude(int32_t pid, uint64_t startTime, std::vector<std::string> args = {"claude"})
    {
        proc.put({.pid = pid, .args = std::move(args), .cwd = "/w", .startTime = startTime});
    }
};

TEST_F(SessionsAcrossScans, AKilledAgentsSessionIsDeadAndNeverTakesTheNextAgentInItsFolder)
{
    using enum AgentStatus;
    startClaude(100, 5000);
    AgentSession killed = session("killed", "Claude", "/w", waiting, 900);
    EXPECT_EQ(scan({killed}), (Pids{{"killed", 100}}));
    EXPECT_TRUE(control.deadSessions().empty());

    proc.remove(100); // kill -9
    EXPECT_EQ(scan({killed}), Pids{});
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{"killed"});

    // A new agent in the folder: the dead session, though its records still
    // wait, makes the new one no less the only live session there.
    startClaude(101, 6000);
    const AgentSession fresh = session("fresh", "Claude", "/w", working, 1005);
    EXPECT_EQ(scan({killed, fresh}), (Pids{{"fresh", 101}}));
    // Its turn ended: still its own agent, never the dead session's.
    EXPECT_EQ(scan({killed, session("fresh", "Claude", "/w", done, 1006)}), (Pids{{"fresh", 101}}));
    EXPECT_EQ(scan({killed}), Pids{});
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{"killed"});
}

TEST_F(SessionsAcrossScans, AnIdGivenToAnotherProcessIsNotTheSessionsProcess)
{
    startClaude(100, 5000);
    const AgentSession s = session("s", "Claude", "/w", AgentStatus::working, 900);
    EXPECT_EQ(scan({s}), (Pids{{"s", 100}}));
    // The agent ended and its id went to another agent in the same folder.
    startClaude(100, 7000);
    EXPECT_EQ(scan({s}), Pids{});
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{"s"});
}

TEST_F(SessionsAcrossScans, ADeadSessionComesBackWhenItsAgentTakesItUpAgain)
{
    const std::string id = "11111111-2222-4333-8444-555555555555";
    startClaude(100, 5000);
    const AgentSession s = session(id, "Claude", "/w", AgentStatus::waiting, 900);
    ASSERT_EQ(scan({s}), (Pids{{id, 100}}));
    proc.remove(100);
    ASSERT_EQ(scan({s}), Pids{});

    // Updated before its end was seen (a hook's last record, say): still dead.
    startClaude(101, 6000);
    EXPECT_EQ(scan({session(id, "Claude", "/w", AgentStatus::waiting, now - 1)}), Pids{});
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{id});
    // Written to again (continued in the agent now in its folder): alive.
    EXPECT_EQ(scan({session(id, "Claude", "/w", AgentStatus::working, now + 1)}), (Pids{{id, 101}}));
    EXPECT_TRUE(control.deadSessions().empty());

    // Or resumed by its id on a command line.
    proc.remove(101);
    ASSERT_EQ(scan({s}), Pids{});
    startClaude(102, 7000, {"claude", "--resume", id});
    EXPECT_EQ(scan({s}), (Pids{{id, 102}}));
    EXPECT_TRUE(control.deadSessions().empty());
}

TEST_F(SessionsAcrossScans, ASessionThatLeftTheListIsForgotten)
{
    startClaude(100, 5000);
    const AgentSession s = session("s", "Claude", "/w", AgentStatus::working, 900);
    ASSERT_EQ(scan({s}), (Pids{{"s", 100}}));
    proc.remove(100);
    ASSERT_EQ(scan({s}), Pids{});
    EXPECT_EQ(scan({}), Pids{});
    EXPECT_TRUE(control.deadSessions().empty());
    // Listed again, with no process ever seen for it: an agent in its folder is its own.
    startClaude(101, 6000);
    EXPECT_EQ(scan({s}), (Pids{{"s", 101}}));
}

} // namespace
} // namespace qv
