#include "app/agents/AgentControl.h"
#include "tests/app/FakeProc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qv {
namespace {

class ProcTableTest : public testing::Test {
protected:
    test::FakeProc proc;
    AgentControl control{proc.procFs(), test::recordingSignals(std::make_shared<test::SignalRecord>())};

    [[nodiscard]] Proc row(int32_t pid)
    {
        const ProcTable table = control.table();
        const Proc* found = findProc(table, pid);
        return found ? *found : Proc{};
    }
};

TEST_F(ProcTableTest, ReadsEachProcessOfTheTree)
{
    proc.put({.pid = 10, .ppid = 1, .args = {"claude", "--resume", "x"}, .startTime = 777, .uid = 501});
    proc.put({.pid = 11, .ppid = 10, .args = {"sh", "", "-c"}});
    proc.put({.pid = 12, .ppid = 10, .args = {}});
    proc.write(13, "unrelated", ""); // a process that exited before its stat was read
    proc.write(0, "stat", "0 (x) S 0 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0 0\n");
    proc.write(14, "stat", "14 (broken");
    // Names that are no process id.
    std::filesystem::create_directories(proc.root() + "/self");
    std::filesystem::copy_file(proc.root() + "/10/stat", proc.root() + "/self/stat");
    std::filesystem::create_directories(proc.root() + "/sys");
    const ProcTable table = control.table();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(*findProc(table, 10), (Proc{10, 1, "S", "claude --resume x", 777, 501}));
    EXPECT_EQ(findProc(table, 11)->args, "sh  -c"); // an empty argument stays an empty entry
    EXPECT_EQ(findProc(table, 12)->args, "");
    EXPECT_EQ(findProc(table, 12)->ppid, 10);
}

TEST_F(ProcTableTest, StoppedAndTracedProcessesAreStopped)
{
    for (const char state : {'T', 't', 'R', 'S', 'D', 'I'}) {
        proc.put({.pid = 20, .state = state});
        EXPECT_EQ(row(20).stat, state == 'T' || state == 't' ? "T" : "S") << state;
    }
}

// A process that has ended and waits to be reaped runs nothing and holds no
// session: it is no row.
TEST_F(ProcTableTest, AZombieIsNoRow)
{
    for (const char state : {'Z', 'X', 'x'}) {
        proc.put({.pid = 21, .args = {"claude", "--resume", "x"}, .state = state});
        const ProcTable table = control.table();
        EXPECT_EQ(findProc(table, 21), nullptr) << state;
    }
}

TEST_F(ProcTableTest, TheProgramNameMayHoldParenthesesAndBlanks)
{
    proc.put({.pid = 30, .ppid = 7, .state = 'T', .startTime = 4242, .name = "a) (b) S 99"});
    const Proc found = row(30);
    EXPECT_EQ(found.stat, "T");
    EXPECT_EQ(found.ppid, 7);
    EXPECT_EQ(found.startTime, 4242u);
}

// Fields go by blanks, tabs or line ends, however many; a line that ends
// before the start time, or whose state or numbers are not such, is none.
TEST(ProcStatLine, FieldsUpToTheStartTimeAndTheStack)
{
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    struct Case {
        std::string line;
        std::optional<ProcStat> stat;
    };
    const Case cases[] = {
        {"12 (bash) S 7" + tail + "4242 5 6 7\n", ProcStat{'S', 7, 4242, "bash"}},
        {"12 (a) (b) T\t7 " + tail + "\t4242", ProcStat{'T', 7, 4242, "a) (b"}},
        {"12 (x)   R   1  " + tail + " 99\n", ProcStat{'R', 1, 99, "x"}},
        {"12 (x) S 7" + tail + "4242 5 6 7 8 9 140733000000000 11\n", ProcStat{'S', 7, 4242, "x", 140733000000000}},
        {"12 (x) S 7" + tail + "4242 5 6 7 8 9 0x7ffc\n", std::nullopt},
        {"12 (x) S 7" + tail, std::nullopt},
        {"12 (x) S 7" + tail + "\n", std::nullopt},
        {"12 (x) SS 7" + tail + "4242", std::nullopt},
        {"12 (x) S seven" + tail + "4242", std::nullopt},
        {"12 (x) S 7" + tail + "42a42", std::nullopt},
        {"12 (x S 7" + tail + "4242", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseProcStat(c.line), c.stat) << c.line;
}

TEST_F(ProcTableTest, ACommandLineIsReadOncePerProcessLife)
{
    proc.put({.pid = 40, .args = {"codex"}, .startTime = 100});
    EXPECT_EQ(row(40).args, "codex");
    // The same process changed its arguments: the first reading stays.
    proc.write(40, "cmdline", std::string("renamed") + '\0');
    EXPECT_EQ(row(40).args, "codex");
    // It started another program: the new arguments are read.
    proc.put({.pid = 40, .args = {"bash", "-c", "make"}, .startTime = 100, .name = "bash"});
    EXPECT_EQ(row(40).args, "bash -c make");
    // It started another program of the same name, as a shell forked by a
    // shell or Codex forked by Codex for its daemon does: its stack begins
    // elsewhere, and its arguments are read.
    proc.put({.pid = 40,
              .args = {"codex", "app-server", "--managed-daemon"},
              .startTime = 100,
              .name = "bash",
              .stack = 140733000004000});
    EXPECT_EQ(row(40).args, "codex app-server --managed-daemon");
    // Caught starting it, with no arguments and no stack yet: read again once
    // it has them.
    proc.put({.pid = 40, .args = {}, .startTime = 100, .name = "bash", .stack = 0});
    EXPECT_EQ(row(40).args, "");
    proc.put({.pid = 40, .args = {"bash", "-c", "make"}, .startTime = 100, .name = "bash", .stack = 140733000008000});
    EXPECT_EQ(row(40).args, "bash -c make");
    // A program that hides where its stack begins, from its own user too,
    // starts another of the same name: its arguments tell.
    proc.put({.pid = 40, .args = {"codex"}, .startTime = 100, .name = "codex", .stack = 0});
    EXPECT_EQ(row(40).args, "codex");
    proc.put({.pid = 40,
              .args = {"codex", "app-server", "--managed-daemon"},
              .startTime = 100,
              .name = "codex",
              .stack = 0});
    EXPECT_EQ(row(40).args, "codex app-server --managed-daemon");
    // Another process was given the id: its own arguments are read.
    proc.put({.pid = 40, .args = {"opencode"}, .startTime = 200});
    EXPECT_EQ(row(40).args, "opencode");
    // And a process that vanished is forgotten with the next table.
    proc.remove(40);
    EXPECT_TRUE(control.table().empty());
    proc.put({.pid = 40, .args = {"claude"}, .startTime = 100});
    EXPECT_EQ(row(40).args, "claude");
}

// The tick's table reads the agents' trees every time: a command forked by
// the agent shows as soon as it runs, stopped or not, whatever it was before.
TEST_F(ProcTableTest, TheTicksTableReadsTheAgentsTreesEachTime)
{
    proc.put({.pid = 50, .args = {"claude", "--resume", "x"}, .startTime = 100});
    proc.put({.pid = 51, .ppid = 50, .args = {"node", "claude"}, .startTime = 100});
    proc.put({.pid = 52, .ppid = 51, .args = {"sleep", "9"}, .startTime = 100});
    (void)control.tickTable();
    for (int table = 0; table < AgentControl::youngTables; ++table)
        (void)control.tickTable(); // no longer new
    proc.put({.pid = 51, .ppid = 50, .args = {"bash", "-c", "make"}, .startTime = 100, .name = "bash"});
    proc.put({.pid = 52, .ppid = 50, .args = {"sleep", "9"}, .state = 'T', .startTime = 100});
    const ProcTable table = control.tickTable();
    EXPECT_EQ(findProc(table, 51)->args, "bash -c make");
    EXPECT_EQ(findProc(table, 52)->stat, "T");
    EXPECT_EQ(findProc(table, 52)->ppid, 50);
}

// Outside the agents' trees the tick's table reads a slice of the processes
// each time: what changed there shows within one sweep, and a process id
// given to another process never lends it the old one's command line.
TEST_F(ProcTableTest, TheTicksTableSeesEveryOtherChangeWithinASweep)
{
    const auto found = [&](int32_t pid, const std::function<bool(const Proc&)>& shows) {
        for (int64_t table = 0; table < AgentControl::sweepTables; ++table) {
            const ProcTable rows = control.tickTable();
            if (const Proc* row = findProc(rows, pid); row && shows(*row))
                return true;
        }
        return false;
    };
    const auto settle = [&] {
        for (int table = 0; table <= AgentControl::youngTables; ++table)
            (void)control.tickTable();
    };
    for (int32_t pid = 60; pid < 60 + AgentControl::sweepTables; ++pid) {
        SCOPED_TRACE(pid);
        proc.put({.pid = pid, .args = {"bash"}, .startTime = 100, .name = "bash"});
        settle();
        // The shell started an agent in its place.
        proc.put({.pid = pid, .args = {"claude"}, .startTime = 100, .name = "claude"});
        EXPECT_TRUE(found(pid, [](const Proc& row) { return row.args == "claude"; }));
        // The agent ended; its id went to a shell, then to an agent started
        // under the same program name.
        proc.put({.pid = pid, .args = {"bash"}, .startTime = 200, .name = "bash"});
        settle();
        proc.put({.pid = pid, .args = {"claude"}, .startTime = 300, .name = "bash"});
        EXPECT_TRUE(found(pid, [](const Proc& row) { return row.args == "claude" && row.startTime == 300; }));
        // A process that is no agent was stopped and lost its parent.
        proc.put({.pid = pid, .args = {"vim"}, .startTime = 400, .name = "vim"});
        settle();
        proc.put({.pid = pid, .ppid = 7, .args = {"vim"}, .state = 'T', .startTime = 400, .name = "vim"});
        EXPECT_TRUE(found(pid, [](const Proc& row) { return row.stat == "T" && row.ppid == 7; }));
        proc.remove(pid);
        EXPECT_EQ(findProc(control.tickTable(), pid), nullptr);
    }
}

// A forked process runs its parent's program until it starts its own, which
// it mostly does at once: a new process is read again at the next tables.
TEST_F(ProcTableTest, TheTicksTableReadsANewProcessAgain)
{
    proc.put({.pid = 70, .args = {"bash"}, .startTime = 100, .name = "bash"});
    (void)control.tickTable();
    for (int table = 0; table < AgentControl::youngTables; ++table) {
        proc.put({.pid = 70, .args = {"claude", "-" + std::to_string(table)}, .startTime = 100,
                  .name = "claude" + std::to_string(table)});
        EXPECT_EQ(findProc(control.tickTable(), 70)->args, "claude -" + std::to_string(table));
    }
}

TEST_F(ProcTableTest, AMissingProcFolderGivesAnEmptyTable)
{
    AgentControl nowhere(ProcFs(proc.root() + "/absent"), test::recordingSignals(std::make_shared<test::SignalRecord>()));
    EXPECT_TRUE(nowhere.table().empty());
}

} // namespace
} // namespace qv
