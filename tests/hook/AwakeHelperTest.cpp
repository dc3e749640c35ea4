#include "hook/LinuxAwakeSystem.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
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
    ::kill(helper.pid(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(helper.waitUpTo(generous, status));
    EXPECT_TRUE(exitedCleanly(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM));
}

TEST(AwakeHelper, RejectsUnknownOptions)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-x"}, {"-t"}, {"-t", "soon"}, {"-t", "0"}, {"-i", "extra"}}) {
        const test::Finished run = test::runProgram(awakeProgram, arguments, test::environmentWithHome("/"));
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 64) << arguments[0];
    }
}

TEST(LinuxAwakeSystem, KnowsItsHelperAndSignalsOnlyIt)
{
    test::TempDir dir;
    LinuxAwakeSystem system(awakeProgram, dir / ".screen-saver", 0);
    const auto pid = system.startHelper("i");
    ASSERT_TRUE(pid);
    auto helper = system.findHelper(*pid);
    ASSERT_TRUE(helper);
    EXPECT_FALSE(system.findHelper(::getpid())); // a live process, but not the helper
    EXPECT_FALSE(system.findHelper(0x3FFFFFFF)); // no such process
    system.terminate(*helper);
    int status = 0;
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    EXPECT_FALSE(system.findHelper(*pid)); // gone and reaped
}

} // namespace
} // namespace qv
