#include "app/agents/AgentControl.h"
#include "tests/app/FakeProc.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    // Another process was given the id: its own arguments are read.
    proc.put({.pid = 40, .args = {"opencode"}, .startTime = 200});
    EXPECT_EQ(row(40).args, "opencode");
    // And a process that vanished is forgotten with the next table.
    proc.remove(40);
    EXPECT_TRUE(control.table().empty());
    proc.put({.pid = 40, .args = {"claude"}, .startTime = 100});
    EXPECT_EQ(row(40).args, "claude");
}

TEST_F(ProcTableTest, AMissingProcFolderGivesAnEmptyTable)
{
    AgentControl nowhere(ProcFs(proc.root() + "/absent"), test::recordingSignals(std::make_shared<test::SignalRecord>()));
    EXPECT_TRUE(nowhere.table().empty());
}

} // namespace
} // namespace qv
