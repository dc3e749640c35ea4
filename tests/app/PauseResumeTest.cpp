/*
 * Checks how an agent's process tree is chosen, paused with SIGSTOP and resumed with SIGCONT,
 * against a fake process table and a recorder in place of real signals. Most tests follow one
 * path: scan() lets the control learn which process is a root, table() gives a snapshot, and
 * pause, resume or release acts on the tree found in it. The fake processes can be changed between
 * those steps, which is how a test makes an id go stale at a chosen moment. The last two tests
 * need no fixture: they pass hand-written tables to processTree and to the static queries.
 */
#include "app/agents/AgentControl.h"
#include "app/agents/ProcessTree.h"
#include "core/sys/ALog.h"
#include "tests/app/FakeProc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace qv {
namespace {

using Sent = test::SignalRecord::Sent;

const std::string id = "11111111-2222-4333-8444-555555555555";

// An agent (100) with a shell (101) running a command (103), and a language
// server (102) beside it.
class PauseResume : public testing::Test {
protected:
    test::FakeProc proc;
    std::shared_ptr<test::SignalRecord> record = std::make_shared<test::SignalRecord>();
    // Declared after proc and record because its initializer uses both, and members are
    // initialized in declaration order.
    AgentControl control{proc.procFs(), test::recordingSignals(record)};

    void SetUp() override
    {
        proc.put({.pid = 100, .ppid = 50, .args = {"claude", "--resume", id}, .startTime = 5000});
        proc.put({.pid = 101, .ppid = 100, .args = {"bash", "-c", "make"}, .startTime = 5100});
        proc.put({.pid = 102, .ppid = 100, .args = {"node", "server.js"}, .startTime = 5200});
        proc.put({.pid = 103, .ppid = 101, .args = {"make"}, .startTime = 5300});
        // The agent's parent stays outside every expected tree: the walk goes down from the root,
        // not up.
        proc.put({.pid = 50, .ppid = 1, .args = {"bash"}, .startTime = 10});
    }

    // The scan of a tick: finds the agent's root.
    void scan() { ASSERT_EQ(control.processes({}, control.table()), (std::map<std::string, int32_t>{{id, 100}})); }

    // Needs at least one logged entry, since back() on an empty list is undefined; call it after a
    // pause or resume that logs.
    [[nodiscard]] static std::string lastLog() { return ALog::recent().back().message; }
};

TEST_F(PauseResume, PauseStopsTheRootFirstAndResumeContinuesItLast)
{
    // A failed ASSERT inside scan() returns from scan() alone, so the test body would still run on
    // with a root that was not found.
    scan();
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{4, 0}));
    EXPECT_EQ(lastLog(), "Paused agent: 4 processes, 0 failed");
    // Breadth first: the root 100, its children 101 and 102, then the grandchild 103. Resume walks
    // the same list backwards.
    EXPECT_EQ(record->sent, (std::vector<Sent>{{100, SIGSTOP}, {101, SIGSTOP}, {102, SIGSTOP}, {103, SIGSTOP}}));
    record->sent.clear();
    EXPECT_EQ(control.resume(100, control.table()), (AgentControl::Signalled{4, 0}));
    EXPECT_EQ(lastLog(), "Resumed agent: 4 processes, 0 failed");
    EXPECT_EQ(record->sent, (std::vector<Sent>{{103, SIGCONT}, {102, SIGCONT}, {101, SIGCONT}, {100, SIGCONT}}));
}

TEST_F(PauseResume, ARootNoLongerInTheTableIsOneFailedProcess)
{
    scan();
    proc.remove(100);
    proc.remove(101);
    proc.remove(102);
    proc.remove(103);
    // The root's id is absent from the table, so the tree is that id alone: one process, and it
    // fails.
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{1, 1}));
    EXPECT_EQ(lastLog(), "Paused agent: 1 processes, 1 failed");
    EXPECT_TRUE(record->held.empty());
}

TEST_F(PauseResume, ARootTheScanDidNotFindIsNeverSignalled)
{
    // No scan yet, then a scan that did not find 101 as a root.
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{4, 4}));
    scan();
    // The tree under 101 is 101 and 103, hence two counted. Both fail, because the scan recorded
    // 100 as a root and not 101.
    EXPECT_EQ(control.pause(101, control.table()), (AgentControl::Signalled{2, 2}));
    EXPECT_TRUE(record->held.empty());
}

TEST_F(PauseResume, AReusedRootIdIsNeverSignalled)
{
    scan();
    // The agent ended and its id went to a new process, even to another agent
    // with the same arguments: its start time tells it apart.
    proc.put({.pid = 100, .ppid = 50, .args = {"claude", "--resume", id}, .startTime = 9000});
    // The fresh table agrees with the new process, so only the start time kept from the scan, 5000
    // against 9000, gives it away. The three children are unchanged, yet they fail along with
    // their root.
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{4, 4}));
    EXPECT_TRUE(record->held.empty());
    // And an id that went to a process of another kind.
    proc.put({.pid = 100, .ppid = 50, .args = {"codex", "--resume", id}, .startTime = 5000});
    // Here the start time matches the scan's 5000 again, so that alone is not enough to accept the
    // root.
    EXPECT_EQ(control.resume(100, control.table()), (AgentControl::Signalled{4, 4}));
    EXPECT_TRUE(record->sent.empty());
}

TEST_F(PauseResume, ADescendantReplacedAfterTheTableIsLeftAlone)
{
    scan();
    const ProcTable table = control.table();
    // 103 ended after the table was taken and its id went to another process.
    proc.put({.pid = 103, .ppid = 1, .args = {"sshd"}, .startTime = 9999});
    // The table says 103 started at 5300 and the reading now says 9999. A stale descendant costs
    // one failure and the rest of the tree is still paused, unlike a stale root.
    EXPECT_EQ(control.pause(100, table), (AgentControl::Signalled{4, 1}));
    EXPECT_EQ(record->sent, (std::vector<Sent>{{100, SIGSTOP}, {101, SIGSTOP}, {102, SIGSTOP}}));
}

TEST_F(PauseResume, AnIdReusedWhileItIsBeingHeldIsLeftAlone)
{
    scan();
    const ProcTable table = control.table();
    // The readings after the hold describe another process, or the held one
    // has ended by the time they are checked.
    record->onHold = [this](int32_t pid) {
        // Swaps the process at the moment of its hold, so a check made only before holding would
        // miss it.
        if (pid == 102)
            proc.put({.pid = 102, .ppid = 1, .args = {"cron"}, .startTime = 7777});
    };
    record->diesWhileHeld = {103};
    // The two failures are 102, replaced during its hold, and 103, which died during its own.
    EXPECT_EQ(control.pause(100, table), (AgentControl::Signalled{4, 2}));
    EXPECT_EQ(record->sent, (std::vector<Sent>{{100, SIGSTOP}, {101, SIGSTOP}}));
}

TEST_F(PauseResume, OnlyProcessesOfOurOwnUserAreSignalled)
{
    const uint32_t other = test::FakeProcess::ownUid() + 1;
    // A command run as another user (sudo), and one that changed its user
    // after the table was taken.
    proc.put({.pid = 103, .ppid = 101, .args = {"sudo", "make"}, .startTime = 5300, .uid = other});
    scan();
    const ProcTable table = control.table();
    // The Uid line lists the real, effective, saved and filesystem ids. The real one is still ours
    // here, so comparing that one alone would let 102 through.
    proc.write(102, "status", "Name:\tnode\nUid:\t" + std::to_string(test::FakeProcess::ownUid()) + "\t" +
                                  std::to_string(other) + "\t" + std::to_string(other) + "\t0\n");
    EXPECT_EQ(control.pause(100, table), (AgentControl::Signalled{4, 2}));
    EXPECT_EQ(record->sent, (std::vector<Sent>{{100, SIGSTOP}, {101, SIGSTOP}}));
}

TEST_F(PauseResume, AProcessThatCannotBeHeldCountsAsFailed)
{
    scan();
    record->gone = {101};
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{4, 1}));
    EXPECT_EQ(lastLog(), "Paused agent: 4 processes, 1 failed");
    // 103 is still stopped although its parent 101 could not be held: a failure does not cut off
    // the branch below it.
    EXPECT_EQ(record->sent, (std::vector<Sent>{{100, SIGSTOP}, {102, SIGSTOP}, {103, SIGSTOP}}));
}

TEST_F(PauseResume, NeitherInitNorThisProgramIsEverInATree)
{
    const auto self = static_cast<int32_t>(::getpid());
    // Putting this program's id into the table would overwrite a fixture process that has the same
    // number.
    if (self == 50 || (self >= 100 && self <= 103))
        GTEST_SKIP() << "this test's own id is taken by the fixture";
    proc.put({.pid = self, .ppid = 100, .args = {"quorvalent"}, .startTime = 5400});
    proc.put({.pid = 1, .ppid = 100, .args = {"init"}, .startTime = 1});
    // With its old parent 1, now placed under 100, process 50 would itself become a descendant of
    // 100 and spoil the expected tree.
    proc.put({.pid = 50, .ppid = 0, .args = {"bash"}, .startTime = 10});
    const ProcTable table = control.table();
    EXPECT_EQ(processTree(100, table), (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(processTree(1, table), std::vector<int32_t>{});
    scan();
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{4, 0}));
    EXPECT_EQ(control.pause(self, control.table()), (AgentControl::Signalled{0, 0}));
    EXPECT_EQ(control.pause(1, control.table()), (AgentControl::Signalled{0, 0}));
    // All four signals come from the pause of 100; the two empty trees added none.
    EXPECT_EQ(record->sent.size(), 4u);
}

TEST_F(PauseResume, AZombieIsNeitherSignalledNorCounted)
{
    proc.put({.pid = 104, .ppid = 103, .args = {}, .state = 'Z', .startTime = 5400});
    scan();
    EXPECT_EQ(control.pause(100, control.table()), (AgentControl::Signalled{4, 0}));
    EXPECT_EQ(record->sent, (std::vector<Sent>{{100, SIGSTOP}, {101, SIGSTOP}, {102, SIGSTOP}, {103, SIGSTOP}}));
}

// The root ended while paused, as when its terminal was closed: its stopped
// children belong to no tree the user can resume, so the next scan continues
// them, once.
TEST_F(PauseResume, ProcessesStoppedWithARootThatEndedAreContinuedAtTheNextScan)
{
    scan();
    control.pause(100, control.table());
    record->sent.clear();
    proc.remove(100);
    // Orphans get a new parent but keep their start times, so they still match the processes that
    // were paused.
    proc.put({.pid = 101, .ppid = 1, .args = {"bash", "-c", "make"}, .startTime = 5100});
    proc.put({.pid = 102, .ppid = 1, .args = {"node", "server.js"}, .startTime = 5200});
    // Root 100 is passed as still showing paused, but it has ended, so its children are continued
    // anyway. The result is empty even though signals were sent.
    EXPECT_EQ(control.release({100}, control.table()), std::set<int32_t>{});
    EXPECT_EQ(record->sent, (std::vector<Sent>{{103, SIGCONT}, {102, SIGCONT}, {101, SIGCONT}}));
    record->sent.clear();
    EXPECT_EQ(control.release({}, control.table()), std::set<int32_t>{});
    EXPECT_TRUE(record->sent.empty());
}

TEST(ProcessTree, BreadthFirstAndEndsOnATableWithACycle)
{
    const ProcTable table = {
        {.pid = 10, .ppid = 2},  {.pid = 11, .ppid = 10}, {.pid = 12, .ppid = 10},
        {.pid = 13, .ppid = 11}, {.pid = 14, .ppid = 12}, {.pid = 2, .ppid = 14}, // a loop back to 2
    };
    // From 10 come 11 and 12, then 13 and 14, then 2 under 14. The child of 2 is 10, already
    // visited, so the walk ends.
    EXPECT_EQ(processTree(10, table), (std::vector<int32_t>{10, 11, 12, 13, 14, 2}));
    // An id missing from the table still gives a tree of itself, which is why pausing a vanished
    // root counts one process.
    EXPECT_EQ(processTree(99, table), std::vector<int32_t>{99});
}

TEST(ProcessTree, StoppedAndRunningAShellCommand)
{
    const ProcTable table = {
        {.pid = 10, .ppid = 1, .stat = "T", .args = "claude"},
        {.pid = 11, .ppid = 10, .stat = "S", .args = "/bin/bash -c source /home/u/.claude/shell-snapshots/s.sh && make"},
        {.pid = 20, .ppid = 1, .stat = "S", .args = "claude"},
        {.pid = 21, .ppid = 20, .stat = "S", .args = "node lsp.js"},
    };
    EXPECT_TRUE(AgentControl::isStopped(10, table));
    EXPECT_FALSE(AgentControl::isStopped(20, table));
    EXPECT_FALSE(AgentControl::isStopped(99, table));
    // 10 is not a shell command itself; its child 11 makes this true, so the whole tree is
    // searched. The tree of 20 holds only a language server.
    EXPECT_TRUE(AgentControl::isRunningShell(10, table));
    EXPECT_TRUE(AgentControl::isRunningShell(11, table));
    EXPECT_FALSE(AgentControl::isRunningShell(20, table));
    EXPECT_FALSE(AgentControl::isRunningShell(99, table));
    EXPECT_FALSE(AgentControl::isRunningShell(10, {}));
}

} // namespace
} // namespace qv
