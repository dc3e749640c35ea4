/*
 * Checks how switching the approval hooks on and off rewrites the settings file, using real files
 * in a test home. An update reads the file, passes the parsed settings through a transform, and
 * replaces the file only if it did not change in the meantime; otherwise it starts over, up to
 * three times. The tests put other writers, links, odd file types and unencodable text in its way.
 * After each they look at the bytes, the modes and the files left in the folder, since a failed
 * update must leave the user's settings as they were.
 */
#include "core/store/AtomicWrite.h"
#include "tests/app/HookFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv {
namespace {

using test::Json;

// Uses lstat, so a symbolic link is described itself and not its target. If the call fails, the
// zeroed struct gives mode 0, which matches none of the modes expected here.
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
    // Taken before the switch back, because these exact bytes must turn up in the backup
    // afterwards while the original stays at the first settings.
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
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(statusOf(settingsPath()).st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, ModeAndOwnerAreKept)
{
    writeSettings("{}");
    // Deliberately not 0600, the mode a new file gets, so a kept mode can be told from a default
    // one.
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0640), 0);
    // Giving a file to another owner takes root, so the ownership half runs only then.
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

    // Changed between two updates: the mode must come from the file as it is now, not from the
    // earlier update or the backup, which has 0640.
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0600), 0);
    hooks.update(hooks.disable());
    EXPECT_EQ(statusOf(settingsPath()).st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, ALinkedFileIsWrittenThroughToItsTarget)
{
    home.write("dotfiles/claude/settings.json", R"({"model": "opus"})");
    ASSERT_EQ(::chmod((home / "dotfiles/claude/settings.json").c_str(), 0600), 0);
    home.makeFolder(".claude");
    // A relative target is resolved from the folder of the link, so this leads from .claude up to
    // the home and down into dotfiles.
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
    // Nothing but the settings file may remain in the target's folder, neither a copy nor a
    // temporary file.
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
    // Three attempts, then the update gives up. The file holds the other program's third write,
    // and no backup was made for a change that never happened.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(*settingsBytes(), R"({"n": 3})");
    EXPECT_FALSE(pathExists(settingsPath() + ".quorvalent-backup"));

    // Once: the next attempt reads the other program's settings and keeps them.
    calls = 0;
    // Only the first attempt is disturbed, so the second reads "theirs" and goes through.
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

// How an editor saves: a new file renamed over the old, or the old one
// truncated and written again in place.
enum class Save { renamed, inPlace };

// The two ways differ for a concurrent reader: a rename swaps in a complete file, while writing in
// place shows an empty or half-written one for a moment.
void editorSaves(const std::string& path, const std::string& bytes, Save how)
{
    if (how == Save::renamed) {
        const std::string fresh = path + ".editor-swp";
        UniqueFd file = openFile(fresh, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        writeAll(file.get(), bytes, fresh);
        file.close();
        if (::rename(fresh.c_str(), path.c_str()) != 0)
            throwSystemError(errno, "cannot rename over", path);
        return;
    }
    UniqueFd file = openFile(path, O_WRONLY | O_TRUNC);
    writeAll(file.get(), bytes, path);
    file.close();
}

TEST_F(SettingsFileTest, AnEditorsSaveRacingTheInstallerIsNeverLost)
{
    using Clock = std::chrono::steady_clock;
    // The rounds count from 0, so an edit of -1 can never pass for one of their saves.
    writeSettings(R"({"model": "opus", "edit": -1})");
    // How long one switch takes here, so that the editor's saves can be
    // scattered over the installer's work from its first read to its last rename.
    std::vector<Clock::duration> took;
    // Three switches on and three off, ending with the hooks disabled.
    for (int i = 0; i < 6; ++i) {
        const auto start = Clock::now();
        hooks.update(i % 2 == 0 ? hooks.enable() : hooks.disable());
        took.push_back(Clock::now() - start);
    }
    std::sort(took.begin(), took.end());
    // The fourth shortest of six times. A middle value keeps one slow run from stretching the
    // delays far beyond a usual switch.
    const auto spread = std::chrono::duration_cast<std::chrono::nanoseconds>(took[took.size() / 2]).count();

    // A fixed seed repeats the same random sequence, though the measured spread and the scheduling
    // still vary between runs.
    std::mt19937 random(35);
    size_t busy = 0;
    for (const Save how : {Save::renamed, Save::inPlace}) {
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE((how == Save::renamed ? "renamed, round " : "in place, round ") + std::to_string(round));
            const bool enabling = !hooks.isEnabled();
            const ApprovalHooks::Transform transform = enabling ? hooks.enable() : hooks.disable();
            // The user's edit of the file as their editor last read it.
            Json edited = settings();
            edited["edit"] = round;
            const std::string save = edited.dump(2);
            const auto delay = std::chrono::nanoseconds(std::uniform_int_distribution<int64_t>(0, spread)(random));

            std::atomic<bool> started = false;
            // Not atomic itself: it is set before the flag is stored, and the editor reads it only
            // after seeing the flag. Swapping those two assignments would make this a data race.
            Clock::time_point start;
            std::thread editor([&] {
                while (!started.load())
                    std::this_thread::yield();
                // Spins instead of sleeping, because a sleep may overshoot by more than the whole
                // switch takes.
                while (Clock::now() < start + delay) {
                }
                editorSaves(settingsPath(), save, how);
            });
            start = Clock::now();
            started = true;
            try {
                hooks.update(transform);
            } catch (const HookError& error) {
                ASSERT_EQ(error.failure(), HookFailure::busySettings);
                ++busy;
            }
            editor.join();

            // The editor's save stands, alone when it came last, with the
            // switch made over it when the switch came last.
            const Json now = settings();
            ASSERT_EQ(now.at("edit"), round) << "the editor's save was lost";
            // The transform is applied to the edited settings for comparison, so a switch built on
            // the settings before the save would match neither side.
            EXPECT_TRUE(now == edited || now == *transform(edited)) << now.dump(2);
        }
    }
    // Out of 300 rounds, 150 for each way of saving.
    EXPECT_LT(busy, 100u) << "a save in the middle of a switch starts it over, rarely three times";
    const auto left = folderEntries(home / ".claude");
    EXPECT_EQ(std::set<std::string>(left->begin(), left->end()),
              (std::set<std::string>{"settings.json", "settings.json.quorvalent-original",
                                     "settings.json.quorvalent-backup"}));
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNoMissingOne)
{
    // A folder and a pipe in its place: neither blocks nor is replaced.
    home.makeFolder(".claude/settings.json");
    // A system error, not a fresh settings file: only a missing file may be treated as having no
    // settings yet.
    EXPECT_THROW(hooks.update(hooks.enable()), std::system_error);
    EXPECT_TRUE(isDirectory(settingsPath()));
    EXPECT_FALSE(hooks.isEnabled());
    std::filesystem::remove(settingsPath());
    ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here, so an update
    // that did so would hang the test.
    EXPECT_THROW(hooks.update(hooks.enable()), std::system_error);
    EXPECT_THROW(hooks.update(hooks.disable()), std::system_error);
    EXPECT_TRUE(std::filesystem::is_fifo(settingsPath()));
    EXPECT_FALSE(pathExists(settingsPath() + ".quorvalent-backup"));
    // A settings folder that is a file.
    std::filesystem::remove_all(home / ".claude");
    home.write(".claude", "");
    // The path now runs through a plain file, which the system reports differently from a missing
    // one. The empty file must survive.
    EXPECT_THROW(hooks.update(hooks.enable()), std::system_error);
    EXPECT_EQ(home.read(".claude"), "");
}

TEST_F(SettingsFileTest, SettingsThatCannotBeEncodedLeaveTheFileAlone)
{
    // A home whose name is not UTF-8 cannot be written into JSON text.
    const std::string oddHome = home / "h\xff";
    // Needs an installer of its own, since the fixture's works on the ordinary home.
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
    // Encoding has to fail before the first write, so not even a backup appears.
    EXPECT_FALSE(pathExists(oddHome + "/.claude/settings.json.quorvalent-backup"));
}

} // namespace
} // namespace qv
