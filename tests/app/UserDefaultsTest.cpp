// The application's settings file as people edit it by hand: a mistake in it
// costs none of their settings, now or when the application writes it again.
#include "app/model/UserDefaults.h"
#include "app/model/WindowFrame.h"
#include "app/support/ReportSettings.h"
#include "core/sys/ALog.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"
#include "tests/app/UserSettingsFixture.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace qv {
namespace {

using Json = nlohmann::json;
using test::logLinesWith;
using test::modeOf;

// The user's settings as the README shows them, and a window frame the
// application saved earlier.
constexpr const char* usersSettings = R"({
  "catalogURL": "https://pictures.example.org/wallpapers/catalog.json",
  "updateFeedAddress": "https://updates.example.org/feed.json",
  "automaticUpdateChecks": false,
  "lockScreenControls": false,
  "QuorvalentMain": {"x": 10, "y": 20, "width": 780, "height": 860},
)";

// Another program saves the file as an editor does: in place (truncated and
// written again), or as a new file renamed over it.
enum class Save { inPlace, renamed };

void saveFromAnotherProcess(const std::string& path, const std::string& bytes, Save how)
{
    const std::string script = how == Save::inPlace ? R"(cat > "$0")" : R"(cat > "$0.editing" && mv "$0.editing" "$0")";
    const test::Finished done = test::runProgram("/bin/sh", {"-c", script, path}, test::environmentWithHome("/"), bytes);
    ASSERT_EQ(test::exitCode(done.status), 0) << done.output;
}

using UserDefaultsTest = test::UserSettingsTest;

// Why the settings file at `path`, leading to `target`, is left as it is.
std::string leftAloneBecause(const std::string& path, const std::string& target, const std::string& why)
{
    return target == path ? "it is " + why : "it leads to " + target + ", which is " + why;
}

// The log line that says why the settings were not saved.
std::string toldNotSaved(const std::string& path, const std::string& target, const std::string& why)
{
    return "Settings " + path + " not saved: " + leftAloneBecause(path, target, why) +
           ", so it stays as it is; the settings are kept while the application runs";
}

TEST_F(UserDefaultsTest, ATrailingCommaCostsNoSetting)
{
    writeByHand(usersSettings);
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

TEST_F(UserDefaultsTest, ATypoMadeWhileTheApplicationRunsIsKeptAsideOnceItStandsStill)
{
    config.write("settings.json", R"({"recapOnReturn": false})");
    UserDefaults defaults(settingsPath(), clock, &scheduler);
    EXPECT_FALSE(defaults.readPartly());
    const std::string typo = R"({"lockScreenControls": false, "passwordRoom" "never", "automaticUpdateChecks": false})";
    saveFromAnotherProcess(settingsPath(), typo, Save::inPlace);
    const size_t movedBefore = logLinesWith("couldn't be read, so it was kept as");

    // Just saved, it may be another program's save halfway through.
    WindowFrame::save(defaults, "QuorvalentMain", QRect(40, 50, 780, 860));
    EXPECT_EQ(readWholeFile(settingsPath()), typo);
    EXPECT_FALSE(defaults.readPartly());
    clock.advance(9);
    scheduler.fire();
    EXPECT_EQ(readWholeFile(settingsPath()), typo);
    EXPECT_TRUE(keptAside().empty());

    clock.advance(1);
    scheduler.fire();
    const std::string aside = settingsPath() + ".unreadable-20240309T160010Z";
    EXPECT_EQ(readWholeFile(aside), typo) << "the file as the user left it, byte for byte";
    EXPECT_EQ(written(), Json::parse(R"({
      "lockScreenControls": false,
      "QuorvalentMain": {"x": 40, "y": 50, "width": 780, "height": 860}
    })")) << "what could be read of it, and the application's change";
    EXPECT_TRUE(defaults.readPartly()) << "automaticUpdateChecks came after the mistake";
    EXPECT_EQ(logLinesWith("couldn't be read, so it was kept as"), movedBefore + 1);
    EXPECT_EQ(logLinesWith("couldn't be read, so it was kept as " + aside), 1u);
    EXPECT_EQ(scheduler.liveTimers(), 0u) << "no more tries once saved";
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

    // A typo in the linked file: the link itself is kept aside, still leading
    // to that file, which stays as it is; the settings are written anew in a
    // file of their own.
    dotfiles.write("quorvalent/settings.json", R"({"recapOnReturn": true,})");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    test::setModified(target, clock.now() - 3600);
    defaults.set("lastUpdateCheck", 2);
    EXPECT_EQ(std::filesystem::read_symlink(asidePath()), target);
    EXPECT_EQ(readWholeFile(target), R"({"recapOnReturn": true,})");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(folderEntries(dotfiles / "quorvalent")->size(), 1u);
    EXPECT_FALSE(std::filesystem::is_symlink(settingsPath()));
    EXPECT_EQ(written(), Json::parse(R"({"recapOnReturn": true, "lastUpdateCheck": 2})"));
    EXPECT_EQ(modeOf(settingsPath()), 0600u);
    EXPECT_EQ(logLinesWith("Settings " + settingsPath() + " couldn't be read, so the link was kept as " + asidePath() +
                           ", leading to " + target + " as before"),
              1u);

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
        test::setModified(path, clock.now() - 3600);
        UserDefaults defaults(path, clock);
        EXPECT_TRUE(defaults.readPartly());
        defaults.set("lastUpdateCheck", 5);
        Json expected = Json::parse(c.read);
        expected["lastUpdateCheck"] = 5;
        EXPECT_EQ(Json::parse(readWholeFile(path)), expected);
        EXPECT_EQ(readWholeFile(path + ".unreadable-20240309T160000Z"), c.text);
    }
}

TEST_F(UserDefaultsTest, ASecondUnreadableFileNeverReplacesTheFirstOnesCopy)
{
    writeByHand(R"({"recapOnReturn": false,})");
    UserDefaults(settingsPath(), clock).set("lastUpdateCheck", 1);
    // Broken again within the same second, and a third time.
    for (const char* suffix : {"-2", "-3"}) {
        const std::string text = std::string(R"({"passwordRoom": "always")") + suffix;
        writeByHand(text);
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
    writeByHand(R"({"recapOnReturn": false,})");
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

TEST_F(UserDefaultsTest, NumbersTheApplicationDidNotSetKeepTheirOwnText)
{
    // Parsed and dumped, these would read 1.2345678901234568e+29, 1000.0,
    // 2.5, 0 and 100.0.
    const std::string text = "{\n"
                             "  \"aSettingOfALaterVersion\": 123456789012345678901234567890,\n"
                             "  \"thousand\": 1e3,\n"
                             "  \"QuorvalentMain\": {\"x\": 10, \"y\": 20, \"width\": 780, \"height\": 860},\n"
                             "  \"price\": 2.50,\n"
                             "  \"nested\": {\"zero\": -0, \"list\": [1E+2]}\n"
                             "}\n";
    writeByHand(text);
    UserDefaults defaults(settingsPath(), clock);
    WindowFrame::save(defaults, "QuorvalentMain", QRect(40, 50, 780, 860));
    defaults.set("lastUpdateCheck", 1'710'000'000.5);
    EXPECT_EQ(readWholeFile(settingsPath()), "{\n"
                                             "  \"aSettingOfALaterVersion\": 123456789012345678901234567890,\n"
                                             "  \"thousand\": 1e3,\n"
                                             "  \"QuorvalentMain\": {\n"
                                             "    \"height\": 860,\n"
                                             "    \"width\": 780,\n"
                                             "    \"x\": 40,\n"
                                             "    \"y\": 50\n"
                                             "  },\n"
                                             "  \"price\": 2.50,\n"
                                             "  \"nested\": {\"zero\": -0, \"list\": [1E+2]},\n"
                                             "  \"lastUpdateCheck\": 1710000000.5\n"
                                             "}\n");
    EXPECT_EQ(defaults.numberValue("thousand"), 1000);
}

TEST_F(UserDefaultsTest, NothingButARegularFileIsWrittenOrMoved)
{
    // A mistaken link (to a folder of the user's, a FIFO or a device), or
    // such a thing standing at the settings' own place.
    struct Case {
        const char* name;
        std::function<bool(const std::string& target)> make; // false: cannot be made here
        bool linked;
        const char* kind;
    };
    const auto folder = [](const std::string& target) {
        std::filesystem::create_directory(target);
        writeFileAtomically(target + "/letter.txt", "Dear Sir,");
        return true;
    };
    const auto fifo = [](const std::string& target) { return ::mkfifo(target.c_str(), 0600) == 0; };
    // The null device's numbers, made in the scratch folder: only root may.
    const auto device = [](const std::string& target) {
        return ::mknod(target.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    };
    const std::vector<Case> cases = {
        {"a link to a folder", folder, true, "a folder"},
        {"a link to a FIFO", fifo, true, "a FIFO"},
        {"a link to a device", device, true, "a device"},
        {"a folder", folder, false, "a folder"},
        {"a FIFO", fifo, false, "a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir scratch;
        test::TempDir elsewhere;
        const std::string path = scratch / "settings.json";
        const std::string target = c.linked ? elsewhere / "Documents" : path;
        if (!c.make(target)) {
            std::cout << "skipped, cannot be made here: " << c.name << "\n";
            continue;
        }
        if (c.linked)
            std::filesystem::create_symlink(target, path);
        const auto stamp = fileStamp(target);
        const std::string why = leftAloneBecause(path, target, std::string(c.kind) + ", not a file");
        const std::string told = toldNotSaved(path, target, std::string(c.kind) + ", not a file");

        UserDefaults defaults(path, clock, &scheduler); // must not block or read the device
        EXPECT_TRUE(defaults.readPartly());
        EXPECT_EQ(logLinesWith("Settings " + path + ": " + why + "; using the defaults"), 1u) << why;
        EXPECT_THAT(Diagnostics::settingsFileLines(defaults, clock.now()).front(),
                    testing::EndsWith("; " + why + ", so the settings are not saved"));
        defaults.set("recapOnReturn", false);
        defaults.set("lastUpdateCheck", 2);

        EXPECT_EQ(defaults.boolValue("recapOnReturn"), false) << "kept in memory";
        EXPECT_EQ(defaults.numberValue("lastUpdateCheck"), 2);
        EXPECT_EQ(fileStamp(target), stamp) << "what it leads to is untouched";
        EXPECT_EQ(folderEntries(scratch.path())->size(), 1u) << "nothing moved aside or written beside it";
        if (c.linked) {
            EXPECT_EQ(std::filesystem::read_symlink(path), target);
            EXPECT_EQ(folderEntries(elsewhere.path())->size(), 1u);
        }
        if (std::string(c.kind) == "a folder") {
            EXPECT_EQ(readWholeFile(target + "/letter.txt"), "Dear Sir,");
        }
        EXPECT_EQ(logLinesWith(told), 1u) << told;
        EXPECT_EQ(scheduler.liveTimers(), 0u) << "not tried again by itself";
    }
}

TEST_F(UserDefaultsTest, AFileItsOwnerMadeReadOnlyIsLeftAsItIs)
{
    struct Case {
        const char* name;
        const char* text;
        bool linked;
    };
    const std::vector<Case> cases = {
        {"a read-only file", R"({"recapOnReturn": true})", false},
        {"a link to a read-only file", R"({"recapOnReturn": true})", true},
        {"a read-only file with a typo", R"({"recapOnReturn": true,})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir scratch;
        test::TempDir dotfiles;
        const std::string path = scratch / "settings.json";
        const std::string target = c.linked ? dotfiles / "settings.json" : path;
        writeFileAtomically(target, c.text, {.sync = false, .mode = 0444});
        test::setModified(target, clock.now() - 3600);
        if (c.linked)
            std::filesystem::create_symlink(target, path);
        const std::string told = toldNotSaved(path, target, "read-only");

        UserDefaults defaults(path, clock, &scheduler);
        defaults.set("lastUpdateCheck", 1);
        defaults.set("lastUpdateCheck", 2);
        EXPECT_EQ(readWholeFile(target), c.text);
        EXPECT_EQ(modeOf(target), 0444u);
        EXPECT_EQ(folderEntries(scratch.path())->size(), 1u);
        EXPECT_EQ(defaults.numberValue("lastUpdateCheck"), 2) << "kept in memory";
        EXPECT_EQ(logLinesWith(told), 1u) << told;
        EXPECT_EQ(scheduler.liveTimers(), 0u);
        EXPECT_THAT(Diagnostics::settingsFileLines(defaults, clock.now()).front(),
                    testing::EndsWith("; " + leftAloneBecause(path, target, "read-only") +
                                      ", so the settings are not saved"));

        // Made writable again, the next save carries what was kept.
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        defaults.set("recapOnReturn", false);
        EXPECT_EQ(Json::parse(readWholeFile(path)).at("lastUpdateCheck"), 2);
    }
}

} // namespace
} // namespace qv
