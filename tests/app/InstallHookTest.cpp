#include "app/agents/ProgramsFolder.h"
#include "tests/app/HookFixture.h"

#include <sys/stat.h>

namespace qv {
namespace {

struct stat statusOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

class InstallHook : public test::HookFixture {
protected:
    void bundle(const std::string& hook, const std::string& awake) const
    {
        programs.write("quorvalent-hook", hook);
        programs.write("quorvalent-awake", awake);
    }
    [[nodiscard]] std::string installed(const std::string& name) const { return home.read(".quorvalent/bin/" + name); }
    [[nodiscard]] HookFailure failureOfInstall() const
    {
        try {
            hooks.installHook();
        } catch (const HookError& error) {
            return error.failure();
        }
        ADD_FAILURE() << "no error";
        return HookFailure::busySettings;
    }
};

TEST_F(InstallHook, CopiesBothProgramsExecutable)
{
    bundle("hook v1", "awake v1");
    hooks.installHook();
    EXPECT_EQ(installed("quorvalent-hook"), "hook v1");
    EXPECT_EQ(installed("quorvalent-awake"), "awake v1");
    EXPECT_EQ(statusOf(home / ".quorvalent/bin/quorvalent-hook").st_mode & 07777, 0755u);
    EXPECT_EQ(statusOf(home / ".quorvalent/bin/quorvalent-awake").st_mode & 07777, 0755u);
    EXPECT_EQ(statusOf(home / ".quorvalent").st_mode & 07777, 0700u);
    EXPECT_EQ(folderEntries(home / ".quorvalent/bin")->size(), 2u);
}

TEST_F(InstallHook, ReplacesAProgramOnlyWhenItsBytesDiffer)
{
    bundle("hook v1", "awake v1");
    hooks.installHook();
    ASSERT_EQ(::chmod((home / ".quorvalent/bin/quorvalent-hook").c_str(), 0700), 0);
    const ino_t before = statusOf(home / ".quorvalent/bin/quorvalent-hook").st_ino;
    hooks.installHook();
    EXPECT_EQ(statusOf(home / ".quorvalent/bin/quorvalent-hook").st_ino, before);
    EXPECT_EQ(statusOf(home / ".quorvalent/bin/quorvalent-hook").st_mode & 07777, 0700u);

    bundle("hook v2", "awake v1");
    home.write(".quorvalent/bin/quorvalent-hook.new", "left over");
    hooks.installHook();
    EXPECT_EQ(installed("quorvalent-hook"), "hook v2");
    EXPECT_NE(statusOf(home / ".quorvalent/bin/quorvalent-hook").st_ino, before);
    EXPECT_EQ(statusOf(home / ".quorvalent/bin/quorvalent-hook").st_mode & 07777, 0755u);
    EXPECT_FALSE(pathExists(home / ".quorvalent/bin/quorvalent-hook.new"));
}

TEST_F(InstallHook, WithoutProgramsToCopyTheInstalledOnesAreKept)
{
    home.write(".quorvalent/bin/quorvalent-hook", "hook v1");
    home.write(".quorvalent/bin/quorvalent-awake", "awake v1");
    EXPECT_EQ(failureOfInstall(), HookFailure::missingHook); // not executable: no program at all
    ASSERT_EQ(::chmod((home / ".quorvalent/bin/quorvalent-hook").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((home / ".quorvalent/bin/quorvalent-awake").c_str(), 0755), 0);
    hooks.installHook();
    EXPECT_EQ(installed("quorvalent-hook"), "hook v1");
}

TEST_F(InstallHook, WithNeitherCopyNorInstalledProgramItFails)
{
    EXPECT_EQ(failureOfInstall(), HookFailure::missingHook);
    EXPECT_FALSE(pathExists(home / ".quorvalent"));
    programs.write("quorvalent-hook", "hook v1"); // the helper alone is missing
    EXPECT_EQ(failureOfInstall(), HookFailure::missingHook);
    EXPECT_FALSE(pathExists(home / ".quorvalent/bin/quorvalent-hook"));
    EXPECT_EQ(std::string(description(HookFailure::missingHook)), "The hook isn't included in this copy of Quorvalent.");
}

// This test runs from the build, whose hook folder holds the programs.
TEST(ProgramsFolder, TheBuildsOwnProgramsRunTheBuildsHook)
{
    EXPECT_TRUE(pathExists(programsFolder() + "quorvalent-hook"));
    EXPECT_TRUE(pathExists(programsFolder() + "quorvalent-awake"));
}

} // namespace
} // namespace qv
