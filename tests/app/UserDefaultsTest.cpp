// The application's settings file as people edit it by hand: a mistake in it
// costs none of their settings, now or when the application writes it again.
#include "app/model/UserDefaults.h"
#include "app/windows/settings/WindowFrame.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {
namespace {

using Json = nlohmann::json;

// 2024-03-09T16:00:00Z
constexpr double startTime = 1'710'000'000;

// The user's settings as the README shows them, and a window frame the
// application saved earlier.
constexpr const char* usersSettings = R"({
  "catalogURL": "https://pictures.example.org/wallpapers/catalog.json",
  "updateFeedAddress": "https://updates.example.org/feed.json",
  "automaticUpdateChecks": false,
  "lockScreenControls": false,
  "QuorvalentMain": {"x": 10, "y": 20, "width": 780, "height": 860},
)";

size_t logLinesWith(const std::string& text)
{
    const auto entries = ALog::recent();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const ALog::Entry& entry) {
        return entry.message.find(text) != std::string::npos;
    }));
}

// Another program saves the file as an editor does: in place (truncated and
// written again), or as a new file renamed over it.
enum class Save { inPlace, renamed };

void saveFromAnotherProcess(const std::string& path, const std::string& bytes, Save how)
{
    const std::string script = how == Save::inPlace ? R"(cat > "$0")" : R"(cat > "$0.editing" && mv "$0.editing" "$0")";
    const test::Finished done = test::runProgram("/bin/sh", {"-c", script, path}, test::environmentWithHome("/"), bytes);
    ASSERT_EQ(test::exitCode(done.status), 0) << done.output;
}

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class UserDefaultsTest : public testing::Test {
protected:
    [[nodiscard]] std::string settingsPath() const { return config / "settings.json"; }
    [[nodiscard]] std::string asidePath(const std::string& suffix = "") const
    {
        return settingsPath() + ".unreadable-20240309T160000Z" + suffix;
    }
    [[nodiscard]] Json written() const { return Json::parse(readWholeFile(settingsPath())); }

    test::ManualClock clock{startTime};
    test::TempDir config;
};

TEST_F(UserDefaultsTest, ATrailingCommaCostsNoSetting)
{
    config.write("settings.json", usersSettings);
    const size_t movedBefore = logLinesWith("couldn't be read, so it was kept as");
    UserDefaults defaults(settingsPath(), clock);

    EXPECT_TRUE(defaults.readPartly());
    EXPECT_EQ(defaults.stringValue("catalogURL"), "https://pictures.example.org/wallpapers/catalog.json");
    EXPECT_EQ(defaults.stringValue("updateFeedAddress"), "https://updates.example.org/feed.json");
    EXPECT_EQ(defaults.boolValue("automaticUpdateChecks"), false);
    EXPECT_EQ(defaults.boolValue("lockScreenControls"), false);
    EXPECT_EQ(WindowFrame::saved(defaults, "QuorvalentMain"), QRect(10, 20, 780, 860));
    EXPECT_EQ(readWholeFile(settingsPath()), usersSettings) << "nothing is written before a change";

    // The user moves the settings window.
    WindowFrame::save(defaults, "QuorvalentMain", QRect(40, 50, 780, 860));
    EXPECT_EQ(readWholeFile(asidePath()), usersSettings) << "the file as the user left it, byte for byte";
    EXPECT_EQ(written(), Json::parse(R"({
      "catalogURL": "https://pictures.example.org/wallpapers/catalog.json",
      "updateFeedAddress": "https://updates.example.org/feed.json",
      "automaticUpdateChecks": false,
      "lockScreenControls": false,
      "QuorvalentMain": {"x": 40, "y": 50, "width": 780, "height": 860}
    })"));
    EXPECT_EQ(logLinesWith("Settings " + settingsPath() + " couldn't be read, so it was kept as " + asidePath() +
                           " before the settings were written anew"),
              1u);

    // The next write is an ordinary one, and so is the next start.
    clock.advance(60);
    defaults.set("lastUpdateCheck", clock.now());
    EXPECT_EQ(written().value("automaticUpdateChecks", true), false);
    EXPECT_EQ(readWholeFile(asidePath()), usersSettings);
    EXPECT_EQ(logLinesWith("couldn't be read, so it was kept as"), movedBefore + 1);
    EXPECT_FALSE(UserDefaults(settingsPath(), clock).readPartly());
}

TEST_F(UserDefaultsTest, EditsMadeWhileTheApplicationRunsSurviveItsNextSave)
{
    for (const Save how : {Save::inPlace, Save::renamed}) {
        SCOPED_TRACE(how == Save::inPlace ? "saved in place" : "saved by a rename");
        config.write("settings.json", R"({"catalogURL": "https://a.example.org/c.json", "recapOnReturn": false})");
        UserDefaults defaults(settingsPath(), clock);
        defaults.set("lastUpdateCheck", 100);

        // The user changes a value, adds a key, takes one out and sets a key
        // the application wrote earlier.
        saveFromAnotherProcess(settingsPath(), R"({
          "catalogURL": "https://b.example.org/c.json",
          "passwordRoom": "never",
          "lastUpdateCheck": 5
        })", how);
        // Then moves the settings window.
        WindowFrame::save(defaults, "QuorvalentMain", QRect(40, 50, 780, 860));

        EXPECT_EQ(written(), Json::parse(R"({
          "catalogURL": "https://b.example.org/c.json",
          "passwordRoom": "never",
          "lastUpdateCheck": 5,
          "QuorvalentMain": {"x": 40, "y": 50, "width": 780, "height": 860}
        })"));
        EXPECT_EQ(defaults.stringValue("passwordRoom"), "never") << "the values are the file's after a save";
        EXPECT_EQ(defaults.value("recapOnReturn"), nullptr);
        EXPECT_FALSE(defaults.readPartly());

        // A key the application sets again is the application's once more.
        defaults.set("lastUpdateCheck", 200);
        EXPECT_EQ(written().at("lastUpdateCheck"), 200);
        EXPECT_EQ(written().at("catalogURL"), "https://b.example.org/c.json");
    }
}

TEST_F(UserDefaultsTest, ATypoMadeWhileTheApplicationRunsIsKeptAside)
{
    config.write("settings.json", R"({"recapOnReturn": false})");
    UserDefaults defaults(settingsPath(), clock);
    EXPECT_FALSE(defaults.readPartly());
    const std::string typo = R"({"lockScreenControls": false, "passwordRoom" "never", "automaticUpdateChecks": false})";
    saveFromAnotherProcess(settingsPath(), typo, Save::inPlace);
    const size_t movedBefore = logLinesWith("couldn't be read, so it was kept as");

    WindowFrame::save(defaults, "QuorvalentMain", QRect(40, 50, 780, 860));
    EXPECT_EQ(readWholeFile(asidePath()), typo) << "the file as the user left it, byte for byte";
    EXPECT_EQ(written(), Json::parse(R"({
      "lockScreenControls": false,
      "QuorvalentMain": {"x": 40, "y": 50, "width": 780, "height": 860}
    })")) << "what could be read of it, and the application's change";
    EXPECT_TRUE(defaults.readPartly()) << "automaticUpdateChecks came after the mistake";
    EXPECT_EQ(logLinesWith("couldn't be read, so it was kept as"), movedBefore + 1);
    EXPECT_EQ(logLinesWith("couldn't be read, so it was kept as " + asidePath()), 1u);
}

TEST_F(UserDefaultsTest, ALinkedFileIsWrittenThroughToItsTargetWithItsMode)
{
    test::TempDir dotfiles;
    dotfiles.write("quorvalent/settings.json", R"({"recapOnReturn": false})");
    const std::string target = dotfiles / "quorvalent/settings.json";
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    std::filesystem::create_symlink(target, settingsPath());
    UserDefaults defaults(settingsPath(), clock);

    defaults.set("lastUpdateCheck", 1);
    EXPECT_TRUE(std::filesystem::is_symlink(settingsPath()));
    EXPECT_EQ(std::filesystem::read_symlink(settingsPath()), target);
    EXPECT_EQ(Json::parse(readWholeFile(target)), Json::parse(R"({"recapOnReturn": false, "lastUpdateCheck": 1})"));
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_EQ(folderEntries(dotfiles / "quorvalent")->size(), 1u) << "no temporary file left beside it";

    // A typo in the linked file is kept aside beside it, and the link and the mode stay.
    dotfiles.write("quorvalent/settings.json", R"({"recapOnReturn": true,})");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    defaults.set("lastUpdateCheck", 2);
    EXPECT_TRUE(std::filesystem::is_symlink(settingsPath()));
    EXPECT_EQ(readWholeFile(target + ".unreadable-20240309T160000Z"), R"({"recapOnReturn": true,})");
    EXPECT_EQ(Json::parse(readWholeFile(target)), Json::parse(R"({"recapOnReturn": true, "lastUpdateCheck": 2})"));
    EXPECT_EQ(modeOf(target), 0640u);

    // A new file is the user's alone.
    test::TempDir fresh;
    UserDefaults(fresh / "quorvalent/settings.json", clock).set("lastUpdateCheck", 3);
    EXPECT_EQ(modeOf(fresh / "quorvalent/settings.json"), 0600u);
}

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsKeptAsideWithWhatWasReadOfIt)
{
    struct Case {
        const char* name;
        std::string text;
        const char* read; // what the settings hold, as JSON
    };
    const std::vector<Case> cases = {
        {"stray character at the end", R"({"recapOnReturn": false, "passwordRoom": "never"}x)",
         R"({"recapOnReturn": false, "passwordRoom": "never"})"},
        {"mistake in the middle", R"({"recapOnReturn": false, "passwordRoom" "never", "lockScreenControls": false})",
         R"({"recapOnReturn": false})"},
        {"value cut short", R"({"recapOnReturn": false, "QuorvalentMain": {"x": 1, )", R"({"recapOnReturn": false})"},
        {"not an object", R"(["recapOnReturn", false])", "{}"},
        {"not JSON at all", "recapOnReturn = false\n", "{}"},
        {"not text", std::string("\xff\xfe{\0\"", 5), "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string path = folder / "quorvalent/settings.json";
        folder.write("quorvalent/settings.json", c.text);
        UserDefaults defaults(path, clock);
        EXPECT_TRUE(defaults.readPartly());
        defaults.set("lastUpdateCheck", 5);
        Json expected = Json::parse(c.read);
        expected["lastUpdateCheck"] = 5;
        EXPECT_EQ(Json::parse(readWholeFile(path)), expected);
        EXPECT_EQ(readWholeFile(path + ".unreadable-20240309T160000Z"), c.text);
    }
}

TEST_F(UserDefaultsTest, AFileThatCannotBeOpenedIsKeptAsideUnread)
{
    ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
    UserDefaults defaults(settingsPath(), clock); // must not block on the FIFO
    EXPECT_TRUE(defaults.readPartly());
    EXPECT_EQ(defaults.value("recapOnReturn"), nullptr);
    defaults.set("recapOnReturn", false);
    struct stat info {};
    ASSERT_EQ(::lstat(asidePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "moved aside, not replaced";
    EXPECT_EQ(written(), Json::parse(R"({"recapOnReturn": false})"));
}

TEST_F(UserDefaultsTest, ASecondUnreadableFileNeverReplacesTheFirstOnesCopy)
{
    config.write("settings.json", R"({"recapOnReturn": false,})");
    UserDefaults(settingsPath(), clock).set("lastUpdateCheck", 1);
    // Broken again within the same second, and a third time.
    for (const char* suffix : {"-2", "-3"}) {
        const std::string text = std::string(R"({"passwordRoom": "always")") + suffix;
        config.write("settings.json", text);
        UserDefaults(settingsPath(), clock).set("lastUpdateCheck", 2);
        EXPECT_EQ(readWholeFile(asidePath(suffix)), text);
    }
    EXPECT_EQ(readWholeFile(asidePath()), R"({"recapOnReturn": false,})");
    EXPECT_EQ(written(), Json::parse(R"({"passwordRoom": "always", "lastUpdateCheck": 2})"));
}

TEST_F(UserDefaultsTest, WithNowhereToKeepTheFileNothingIsWritten)
{
    // A folder by the name the copy would take stands in for a folder that
    // cannot be written: the rename refuses to replace it.
    config.write("settings.json", R"({"recapOnReturn": false,})");
    for (int n = 1; n <= 100; ++n)
        config.makeFolder("settings.json.unreadable-20240309T160000Z" + (n == 1 ? "" : "-" + std::to_string(n)));
    UserDefaults defaults(settingsPath(), clock);
    defaults.set("lastUpdateCheck", 1);
    defaults.set("lastUpdateCheck", 2);
    EXPECT_EQ(readWholeFile(settingsPath()), R"({"recapOnReturn": false,})");
    EXPECT_EQ(defaults.numberValue("lastUpdateCheck"), 2) << "kept in memory";
    EXPECT_EQ(logLinesWith("the file that couldn't be read stays as it is and the settings are not saved"), 1u);
}

TEST_F(UserDefaultsTest, SettingsTheApplicationDoesNotUnderstandSurviveARewrite)
{
    const std::string text = R"({
      "lockScreenControls": "no",
      "passwordRoom": "sometimes",
      "recapOnReturn": 0,
      "aSettingOfALaterVersion": {"nested": [1, 2.5, "three"]}
    })";
    config.write("settings.json", text);
    UserDefaults defaults(settingsPath(), clock);
    EXPECT_FALSE(defaults.readPartly());
    EXPECT_EQ(defaults.boolValue("lockScreenControls"), std::nullopt) << "the caller's default applies";
    defaults.set("lastUpdateCheck", 7);
    Json expected = Json::parse(text);
    expected["lastUpdateCheck"] = 7;
    EXPECT_EQ(written(), expected);
    EXPECT_FALSE(pathExists(asidePath())) << "a file that reads whole is not kept aside";
}

} // namespace
} // namespace qv
