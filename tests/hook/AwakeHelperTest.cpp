#include "core/sys/ProcessFacts.h"
#include "hook/LinuxAwakeSystem.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

const std::string awakeProgram = QV_AWAKE_PROGRAM;

// Bounds that only keep a broken helper from stalling the run.
constexpr double generous = 20;

bool exitedCleanly(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AwakeHelper, EndsByItselfWhenItsTimeRunsOut)
{
    test::ChildProcess helper(awakeProgram, {"-i", "-t", "2"}, test::environmentWithHome("/"));
    int status = 0;
    ASSERT_TRUE(helper.waitUpTo(generous, status));
    EXPECT_TRUE(exitedCleanly(status));
}

TEST(AwakeHelper, EndsAtOnceOnSigterm)
{
    test::ChildProcess helper(awakeProgram, {"-di", "-t", "300"}, test::environmentWithHome("/"));
    int status = 0;
    ASSERT_TRUE(helper.terminate(generous, status));
    EXPECT_TRUE(exitedCleanly(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM));
}

TEST(AwakeHelper, RejectsUnknownOptions)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-x"}, {"-t"}, {"-t", "soon"}, {"-t", "0"}, {"-i", "extra"}, {"-w"},
          {"-w", "12"}, {"-w", "12:"}, {"-w", "x:5"}, {"-w", "0:5"}, {"-s"}}) {
        const test::Finished run = test::runProgram(awakeProgram, arguments, test::environmentWithHome("/"));
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 64) << arguments[0];
    }
}

// No bus answers here, and none of the machine's is asked.
std::vector<std::string> withoutBuses()
{
    std::vector<std::string> environment = test::environmentWithHome("/");
    environment.insert(environment.end(), {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
                                           "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus"});
    return environment;
}

// A long command sends no hook event: the helper outlives its time for as
// long as the agent runs, and lapses within that time once the agent ends.
TEST(AwakeHelper, RunsOnWhileTheAgentItFollowsRuns)
{
    test::ChildProcess agent("/bin/sleep", {"1000"}, withoutBuses());
    const auto stamp = stampOf(agent.pid());
    ASSERT_TRUE(stamp);
    test::ChildProcess helper(awakeProgram, {"-i", "-t", "1", "-w", formatProcessStamp(*stamp)}, withoutBuses());
    int status = 0;
    EXPECT_FALSE(helper.waitUpTo(3.5, status)) << "ended while its agent ran";
    ASSERT_TRUE(agent.terminate(generous, status));
    ASSERT_TRUE(helper.waitUpTo(generous, status));
    EXPECT_TRUE(exitedCleanly(status));
}

// The id of an agent that has ended may be given to another process: a stamp
// whose start time is not that process's is not followed.
TEST(AwakeHelper, FollowsOnlyTheProcessItWasToldOf)
{
    const auto self = stampOf(::getpid());
    ASSERT_TRUE(self);
    for (const ProcessStamp& other : {ProcessStamp{self->pid, self->startTime + 1}, ProcessStamp{0x3FFFFFFF, 1}}) {
        test::ChildProcess helper(awakeProgram, {"-i", "-t", "1", "-w", formatProcessStamp(other)}, withoutBuses());
        int status = 0;
        ASSERT_TRUE(helper.waitUpTo(generous, status)) << formatProcessStamp(other);
        EXPECT_TRUE(exitedCleanly(status));
    }
}

TEST(LinuxAwakeSystem, KnowsItsHelperAndSignalsOnlyIt)
{
    test::TempDir dir;
    LinuxAwakeSystem system(awakeProgram, HookPaths::forHome(dir.path()), 0);
    const auto self = stampOf(::getpid());
    ASSERT_TRUE(self);
    auto started = system.startHelper("i", {*self}, false);
    ASSERT_TRUE(started);
    const int32_t pid = started->pid;
    // The parent goes on while the kernel still sets up the new program's arguments.
    ASSERT_TRUE(test::waitFor([&] { return readArguments(pid).value_or(std::vector<std::string>{}).size() > 1; }));
    auto helper = system.findHelper(pid);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->follows, std::vector<ProcessStamp>{*self});
    EXPECT_TRUE(system.isRunning(*self));
    EXPECT_FALSE(system.isRunning({self->pid, self->startTime + 1}));
    EXPECT_FALSE(system.findHelper(::getpid())); // a live process, but not the helper
    EXPECT_FALSE(system.findHelper(0x3FFFFFFF)); // no such process
    system.terminate(*helper);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(system.findHelper(pid)); // gone and reaped
}

// An update of the application installs the helper anew while one runs: the
// running one is still stopped when the sessions end, and only it.
TEST(LinuxAwakeSystem, KnowsItsHelperAfterAnUpdateReplacedItsFile)
{
    test::TempDir dir;
    const std::string installed = dir / "quorvalent-awake";
    const auto install = [&](const std::string& at) {
        std::filesystem::copy_file(awakeProgram, at, std::filesystem::copy_options::overwrite_existing);
    };
    install(installed);
    LinuxAwakeSystem system(installed, HookPaths::forHome(dir.path()), 0);
    auto started = system.startHelper("i", {}, false);
    ASSERT_TRUE(started);
    install(dir / "quorvalent-awake.new");
    std::filesystem::rename(dir / "quorvalent-awake.new", installed);
    auto helper = system.findHelper(started->pid);
    ASSERT_TRUE(helper);
    EXPECT_FALSE(LinuxAwakeSystem(installed + "-other", HookPaths::forHome(dir.path()), 0).findHelper(started->pid));
    system.terminate(*helper);
    int status = 0;
    ASSERT_EQ(::waitpid(started->pid, &status, 0), started->pid);
}

} // namespace
} // namespace qv
