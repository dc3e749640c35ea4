#include "core/store/AtomicWrite.h"
#include "tests/app/HookFixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

using test::Json;

struct stat statusOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

class SettingsFileTest : public test::HookFixture {};

TEST_F(SettingsFileTest, TheSafetyCopiesHoldTheFirstAndThePreviousSettings)
{
    const std::string first = R"({"model": "opus"})";
    writeSettings(first);
    hooks.update(hooks.enable());
    const std::string enabled = *settingsBytes();
    EXPECT_EQ(home.read(".claude/settings.json.quorvalent-original"), first);
    EXPECT_EQ(home.read(".claude/settings.json.quorvalent-backup"), first);
    hooks.update(hooks.disable());
    EXPECT_EQ(home.read(".claude/settings.json.quorvalent-original"), first);
    EXPECT_EQ(home.read(".claude/settings.json.quorvalent-backup"), enabled);
    // No temporary file is left beside them.
    EXPECT_EQ(folderEntries(home / ".claude")->size(), 3u);
}

TEST_F(SettingsFileTest, ANewFileGetsNoCopiesAndAPrivateMode)
{
    hooks.update(hooks.enable());
    EXPECT_TRUE(hooks.isEnabled());
    EXPECT_FALSE(pathExists(settingsPath() + ".quorvalent-original"));
    EXPECT_FALSE(pathExists(settingsPath() + ".quorvalent-backup"));
    EXPECT_EQ(statusOf(settingsPath()).st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, ModeAndOwnerAreKept)
{
    writeSettings("{}");
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0640), 0);
    const bool root = ::getuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(settingsPath().c_str(), 65534, 65534), 0);
    }
    hooks.update(hooks.enable());
    const struct stat info = statusOf(settingsPath());
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(statusOf(settingsPath() + ".quorvalent-backup").st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }

    ASSERT_EQ(::chmod(settingsPath().c_str(), 0600), 0);
    hooks.update(hooks.disable());
    EXPECT_EQ(statusOf(settingsPath()).st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, ALinkedFileIsWrittenThroughToItsTarget)
{
    home.write("dotfiles/claude/settings.json", R"({"model": "opus"})");
    ASSERT_EQ(::chmod((home / "dotfiles/claude/settings.json").c_str(), 0600), 0);
    home.makeFolder(".claude");
    std::filesystem::create_symlink("../dotfiles/claude/settings.json", settingsPath());
    hooks.update(hooks.enable());
    EXPECT_TRUE(std::filesystem::is_symlink(settingsPath()));
    EXPECT_EQ(std::filesystem::read_symlink(settingsPath()), "../dotfiles/claude/settings.json");
    EXPECT_TRUE(hooks.isEnabled());
    EXPECT_EQ(Json::parse(home.read("dotfiles/claude/settings.json")).at("model"), "opus");
    EXPECT_EQ(statusOf(home / "dotfiles/claude/settings.json").st_mode & 07777, 0600u);
    // The copies lie beside the link, as files of their own.
    EXPECT_EQ(home.read(".claude/settings.json.quorvalent-backup"), R"({"model": "opus"})");
    EXPECT_FALSE(std::filesystem::is_symlink(settingsPath() + ".quorvalent-backup"));
    EXPECT_EQ(folderEntries(home / "dotfiles/claude")->size(), 1u);
}

TEST_F(SettingsFileTest, AFileThatChangesWhileItIsReadIsNotWritten)
{
    writeSettings(R"({"n": 0})");
    int calls = 0;
    // Another program writes the file every time ours has read it.
    const ApprovalHooks::Transform busy = [&](const std::optional<Json>& settings) {
        writeSettings(R"({"n": )" + std::to_string(++calls) + "}");
        return hooks.enable()(settings);
    };
    try {
        hooks.update(busy);
        ADD_FAILURE() << "no error";
    } catch (const HookError& error) {
        EXPECT_EQ(error.failure(), HookFailure::busySettings);
        EXPECT_STREQ(error.what(), "~/.claude/settings.json kept changing while saving. Try again in a moment.");
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(*settingsBytes(), R"({"n": 3})");
    EXPECT_FALSE(pathExists(settingsPath() + ".quorvalent-backup"));

    // Once: the next attempt reads the other program's settings and keeps them.
    calls = 0;
    const ApprovalHooks::Transform once = [&](const std::optional<Json>& settings) {
        if (++calls == 1)
            writeSettings(R"({"n": "theirs"})");
        return hooks.enable()(settings);
    };
    hooks.update(once);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(settings().at("n"), "theirs");
    EXPECT_TRUE(hooks.isEnabled());
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNoMissingOne)
{
    // A folder and a pipe in its place: neither blocks nor is replaced.
    home.makeFolder(".claude/settings.json");
    EXPECT_THROW(hooks.update(hooks.enable()), std::system_error);
    EXPECT_TRUE(isDirectory(settingsPath()));
    EXPECT_FALSE(hooks.isEnabled());
    std::filesystem::remove(settingsPath());
    ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
    EXPECT_THROW(hooks.update(hooks.enable()), std::system_error);
    EXPECT_THROW(hooks.update(hooks.disable()), std::system_error);
    EXPECT_TRUE(std::filesystem::is_fifo(settingsPath()));
    EXPECT_FALSE(pathExists(settingsPath() + ".quorvalent-backup"));
    // A settings folder that is a file.
    std::filesystem::remove_all(home / ".claude");
    home.write(".claude", "");
    EXPECT_THROW(hooks.update(hooks.enable()), std::system_error);
    EXPECT_EQ(home.read(".claude"), "");
}

TEST_F(SettingsFileTest, SettingsThatCannotBeEncodedLeaveTheFileAlone)
{
    // A home whose name is not UTF-8 cannot be written into JSON text.
    const std::string oddHome = home / "h\xff";
    ApprovalHooks odd(ApprovalHooks::Paths::forHome(oddHome, programs.path()));
    const std::string before = R"({"model": "opus"})";
    std::filesystem::create_directories(oddHome + "/.claude");
    writeFileAtomically(oddHome + "/.claude/settings.json", before);
    try {
        odd.update(odd.enable());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("cannot encode " + oddHome + "/.claude/settings.json"))
            << error.what();
    }
    EXPECT_EQ(readWholeFile(oddHome + "/.claude/settings.json"), before);
    EXPECT_FALSE(pathExists(oddHome + "/.claude/settings.json.quorvalent-backup"));
}

} // namespace
} // namespace qv
