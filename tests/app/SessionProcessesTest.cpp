/*
 * Checks which running agent process is tied to which session, and which sessions count as dead,
 * against a fake process table. Evidence is tried by strength: a hook record naming a process,
 * then a session id on the command line, then the shared working directory, which must leave no
 * doubt. The two table tests give each case a new AgentControl, so each shows a single scan. The
 * fixture tests keep one AgentControl through several scans, because ties and deaths are
 * remembered there from scan to scan. In both, the dead sessions are read after the scan that
 * settles them.
 */
#include "app/agents/AgentControl.h"
#include "tests/app/FakeProc.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Pids = std::map<std::string, int32_t>;

// The lower-case form matters: one case below spells an id with a capital A at its end, and it is
// then not taken for an id.
const std::string idA = "11111111-2222-4333-8444-555555555555";
const std::string idB = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

// The status says whether a session is live (working or waiting here, against done or idle), and
// updatedAt settles which of several is the latest.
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
    // Session id to process id. A session missing here must stay without a process, since the maps
    // are compared whole.
    Pids expected;
};

// Runs one scan without hook records. The process table and the control are built anew for each
// call, so no tie from an earlier case can leak into the next.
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
    // Unless a case is about ids, it leaves them out so that the directory rule decides. That rule
    // wants one unidentified process of the agent in the directory, then its one live session, or
    // without a live one the latest. In the case with updates at 5, 8 and 8, "b" and "c" share the
    // latest time and "b", listed first, is expected.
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

// Claude Code sessions whose hook records name their agent process (the
// process the hook ran in, by id and start time).
struct RecordedCase {
    std::string name;
    std::vector<test::FakeProcess> processes;
    std::vector<AgentSession> sessions;
    // Session id to the process its hook ran in, as process id and start time. Both must match,
    // since a process id alone can be reused.
    HookAgents agents;
    Pids expected;
    // Sessions whose end is established. One that merely has no process, as in the print run, must
    // not be in here.
    std::set<std::string> dead;
};

// A record outranks the other evidence. With a record of {100, 5000}, a process 100 started at
// 5000 belongs to that session, while a process 100 started at 7000 is a stranger and proves the
// recorded agent gone.
TEST(SessionProcesses, ARecordedAgentIsItsSessionsAlone)
{
    using enum AgentStatus;
    // Every process shares the folder "/w", so the directory rule could always offer it to some
    // session. A case passes only if the record keeps that rule from taking the wrong one.
    const auto claude = [](int32_t pid, uint64_t startTime, std::vector<std::string> args = {"claude"}) {
        return test::FakeProcess{.pid = pid, .args = std::move(args), .cwd = "/w", .startTime = startTime};
    };
    // Being dead needs more than a record without its process. The session resumed by id on
    // process 101 is alive although its record still names 100, and the Codex session is placed by
    // its folder although its record names an absent process 300.
    const RecordedCase cases[] = {
        {"two live sessions in one folder, each naming its own agent",
         {claude(100, 5000), claude(101, 5001)},
         {session("a", "Claude", "/w", waiting, 5), session("b", "Claude", "/w", working, 6)},
         {{"a", {100, 5000}}, {"b", {101, 5001}}},
         {{"a", 100}, {"b", 101}},
         {}},
        {"its agent has ended: dead, though no scan ever tied it",
         {claude(101, 5001)},
         {session("a", "Claude", "/w", waiting, 5), session("b", "Claude", "/w", working, 6)},
         {{"a", {100, 5000}}, {"b", {101, 5001}}},
         {{"b", 101}},
         {"a"}},
        {"its agent's id went to another agent in its folder: dead, and not given that one",
         {claude(100, 7000)},
         {session("a", "Claude", "/w", waiting, 5)},
         {{"a", {100, 5000}}},
         {},
         {"a"}},
        {"a print run is no agent, and no end either",
         {claude(100, 5000, {"claude", "-p", "hi"})},
         {session("a", "Claude", "/w", working, 5)},
         {{"a", {100, 5000}}},
         {},
         {}},
        {"the named agent is never another session's by its folder",
         {claude(100, 5000)},
         {session("a", "Claude", "/w", done, 5), session("old", "Claude", "/w", working, 6)},
         {{"a", {100, 5000}}},
         {{"a", 100}},
         {}},
        {"not even when the record's session is not listed",
         {claude(100, 5000)},
         {session("old", "Claude", "/w", working, 6)},
         {{"gone", {100, 5000}}},
         {},
         {}},
        {"nor does it count in its folder: the other agent there is the unrecorded session's",
         {claude(100, 5000), claude(101, 5001)},
         {session("a", "Claude", "/w", working, 5), session("old", "Claude", "/w", working, 6)},
         {{"a", {100, 5000}}},
         {{"a", 100}, {"old", 101}},
         {}},
        {"an agent two records name is the session's updated last",
         {claude(100, 5000)},
         {session("left", "Claude", "/w", waiting, 9), session("now", "Claude", "/w", working, 12)},
         {{"left", {100, 5000}}, {"now", {100, 5000}}},
         {{"now", 100}},
         {}},
        {"and not the session whose id its command line still carries",
         {claude(100, 5000, {"claude", "--resume", idA})},
         {session(idA, "Claude", "/w", working, 9), session("now", "Claude", "/w", working, 12)},
         {{"now", {100, 5000}}},
         {{"now", 100}},
         {}},
        {"an agent that ended, and a new one carrying the session's id: the new one",
         {claude(101, 6000, {"claude", "--resume", idA})},
         {session(idA, "Claude", "/w", waiting, 9)},
         {{idA, {100, 5000}}},
         {{idA, 101}},
         {}},
        {"only Claude Code sessions are tied by their records",
         {{.pid = 200, .args = {"codex"}, .cwd = "/w", .startTime = 5000}},
         {session("cx", "Codex", "/w", working, 5)},
         {{"cx", {300, 5000}}},
         {{"cx", 200}},
         {}},
    };
    for (const RecordedCase& c : cases) {
        test::FakeProc proc;
        for (const test::FakeProcess& p : c.processes)
            proc.put(p);
        AgentControl control(proc.procFs(), test::recordingSignals(std::make_shared<test::SignalRecord>()));
        // The scan time 1000 lies after each updatedAt in the table, the latest being 12. The dead
        // sessions are read second because this call works them out.
        EXPECT_EQ(control.processes(c.sessions, control.table(), 1000, c.agents), c.expected) << c.name;
        EXPECT_EQ(control.deadSessions(), c.dead) << c.name;
    }
}

// Sessions and processes from one scan to the next: a session keeps the very
// process it was tied to (its id and start time), and once that has ended the
// session is dead and the folder's next agent is another session's.
class SessionsAcrossScans : public testing::Test {
protected:
    // Declared before the control, which is initialised from it; members are constructed in the
    // order of declaration.
    test::FakeProc proc;
    // One control for the whole test: it carries the ties and the dead sessions from one scan to
    // the next.
    AgentControl control{proc.procFs(), test::recordingSignals(std::make_shared<test::SignalRecord>())};
    // Time of the latest scan made through scan(). Sessions updated at 900 are therefore older
    // than any end seen in these tests.
    double now = 1000;

    // Moves the clock on before scanning. A test that writes now - 1 or now + 1 in its argument
    // still means the time of the scan before, as the argument is evaluated first.
    Pids scan(const std::vector<AgentSession>& sessions)
    {
        now += 1;
        return control.processes(sessions, control.table(), now);
    }
    // Calling it again with the same process id and another start time plays the system giving a
    // used id to a new process.
    void startClaude(int32_t pid, uint64_t startTime, std::vector<std::string> args = {"claude"})
    {
        proc.put({.pid = pid, .args = std::move(args), .cwd = "/w", .startTime = startTime});
    }
};

TEST_F(SessionsAcrossScans, AKilledAgentsSessionIsDeadAndNeverTakesTheNextAgentInItsFolder)
{
    using enum AgentStatus;
    startClaude(100, 5000);
    // Still waiting when its agent is killed: the status in the records never changes, so only the
    // missing process can show the end.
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
    // With "fresh" off the list, process 101 is unclaimed and "killed" is the only session in the
    // folder. The directory rule alone would join the two, so this shows that a dead session is
    // kept out of it.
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
    // Process 100 is there in both scans, but it started at 7000 and the tie was made at 5000. No
    // scan saw the table without a process 100, so the start time is the only sign of the change.
    EXPECT_EQ(scan({s}), Pids{});
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{"s"});
}

TEST_F(SessionsAcrossScans, ADeadSessionComesBackWhenItsAgentTakesItUpAgain)
{
    const std::string id = "11111111-2222-4333-8444-555555555555";
    startClaude(100, 5000);
    const AgentSession s = session(id, "Claude", "/w", AgentStatus::waiting, 900);
    // Asserted rather than expected, because the later steps mean nothing unless the session was
    // tied first and then found dead.
    ASSERT_EQ(scan({s}), (Pids{{id, 100}}));
    proc.remove(100);
    ASSERT_EQ(scan({s}), Pids{});

    // Updated before its end was seen (a hook's last record, say): still dead.
    startClaude(101, 6000);
    // The end was seen in the scan at 1002 and this update is from 1001, so it says nothing about
    // life after the end. Process 101 stays unclaimed.
    EXPECT_EQ(scan({session(id, "Claude", "/w", AgentStatus::waiting, now - 1)}), Pids{});
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{id});
    // Written to again (continued in the agent now in its folder): alive.
    EXPECT_EQ(scan({session(id, "Claude", "/w", AgentStatus::working, now + 1)}), (Pids{{id, 101}}));
    EXPECT_TRUE(control.deadSessions().empty());

    // Or resumed by its id on a command line.
    proc.remove(101);
    ASSERT_EQ(scan({s}), Pids{});
    startClaude(102, 7000, {"claude", "--resume", id});
    // The session still carries its old update time of 900, so the id on the command line is what
    // revives it, not a newer update.
    EXPECT_EQ(scan({s}), (Pids{{id, 102}}));
    EXPECT_TRUE(control.deadSessions().empty());
}

// Calls processes() directly, since scan() passes no hook records. The clock is moved by hand
// through the third argument.
TEST_F(SessionsAcrossScans, ARecordedSessionFollowsTheAgentItsRecordNames)
{
    using enum AgentStatus;
    startClaude(100, 5000);
    const AgentSession recorded = session("s", "Claude", "/w", waiting, 900);
    EXPECT_EQ(control.processes({recorded}, control.table(), now, {{"s", {100, 5000}}}), (Pids{{"s", 100}}));

    proc.remove(100); // kill -9
    startClaude(101, 6000);
    const AgentSession fresh = session("fresh", "Claude", "/w", working, 1005);
    // Both sessions are live by status and share the folder. The record names a process that is
    // gone, which makes "s" dead and leaves "fresh" as the one candidate for 101.
    EXPECT_EQ(control.processes({recorded, fresh}, control.table(), now, {{"s", {100, 5000}}}),
              (Pids{{"fresh", 101}}));
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{"s"});
    // Written to after its end (a transcript's late line): its agent is still the one that ended.
    EXPECT_EQ(control.processes({session("s", "Claude", "/w", waiting, now + 5), fresh}, control.table(), now + 1,
                                {{"s", {100, 5000}}}),
              (Pids{{"fresh", 101}}));
    EXPECT_EQ(control.deadSessions(), std::set<std::string>{"s"});

    // Taken up by the folder's agent, whose hook now names it there.
    EXPECT_EQ(control.processes({recorded, fresh}, control.table(), now + 2, {{"s", {101, 6000}}}),
              (Pids{{"s", 101}}));
    EXPECT_TRUE(control.deadSessions().empty());
}

TEST_F(SessionsAcrossScans, ASessionThatLeftTheListIsForgotten)
{
    startClaude(100, 5000);
    const AgentSession s = session("s", "Claude", "/w", AgentStatus::working, 900);
    ASSERT_EQ(scan({s}), (Pids{{"s", 100}}));
    proc.remove(100);
    ASSERT_EQ(scan({s}), Pids{});
    // A scan without sessions clears what was remembered about "s", its death included.
    EXPECT_EQ(scan({}), Pids{});
    EXPECT_TRUE(control.deadSessions().empty());
    // Listed again, with no process ever seen for it: an agent in its folder is its own.
    startClaude(101, 6000);
    // The update time is still 900, before the end that was seen. Had the death been remembered,
    // this session would have stayed without a process.
    EXPECT_EQ(scan({s}), (Pids{{"s", 101}}));
}

} // namespace
} // namespace qv
