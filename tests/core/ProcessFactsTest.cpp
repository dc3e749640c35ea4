#include "core/sys/ProcessFacts.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

TEST(ProcessStamp, TravelsAsPidColonStartTime)
{
    EXPECT_EQ(formatProcessStamp({4242, 987654321}), "4242:987654321");
    EXPECT_EQ(parseProcessStamp("4242:987654321"), (ProcessStamp{4242, 987654321}));
    for (const char* text : {"", "4242", "4242:", ":5", "0:5", "-3:5", "4242:0", "4242:-1", "4242:5:6", "x:5",
                             "4242:5 ", "99999999999:5"})
        EXPECT_FALSE(parseProcessStamp(text)) << text;
}

TEST(ProcessStamp, TellsARunningProcessFromOneThatEnded)
{
    const auto self = stampOf(::getpid());
    ASSERT_TRUE(self);
    EXPECT_TRUE(isRunning(*self));
    EXPECT_FALSE(isRunning({self->pid, self->startTime + 1})); // the id given to a later process

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    const auto ended = stampOf(child); // before or after it ended
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (ended) {
        EXPECT_FALSE(isRunning(*ended));
    }
    EXPECT_FALSE(stampOf(child));
}

TEST(ProcessArguments, AreReadAsTheProcessWasStarted)
{
    const auto arguments = readArguments(::getpid());
    ASSERT_TRUE(arguments);
    ASSERT_FALSE(arguments->empty());
    EXPECT_NE(arguments->front().find("core_tests"), std::string::npos);
    EXPECT_FALSE(readArguments(0));
}

} // namespace
} // namespace qv
