#include "app/agents/ApprovalHooks.h"
#include "app/agents/HookSettings.h"
#include "app/support/DiagnosticsReport.h"
#include "app/support/FileState.h"
#include "app/support/ReportFiles.h"
#include "app/support/ReportPrivacy.h"
#include "app/support/SystemDescription.h"
#include "tests/core/OpenCodeTestDatabase.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <map>

namespace qv::test {
namespace {

using ::testing::ElementsAre;

TEST(Diagnostics, AgoPicksItsUnitLate)
{
    const std::vector<std::pair<int64_t, const char*>> cases = {
        {0, "0s ago"},       {119, "119s ago"},     {120, "2m ago"},   {7'199, "119m ago"}, {7'200, "2h ago"},
        {172'799, "47h ago"}, {172'800, "2d ago"}, {-1, "?"},         {-100, "?"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Diagnostics::ago(seconds), text) << seconds;
}

TEST(Diagnostics, ByteCountsInPowersOfAThousand)
{
    const std::vector<std::pair<int64_t, const char*>> cases = {
        {0, "0 bytes"},       {1, "1 byte"},          {999, "999 bytes"},      {1'000, "1 KB"},
        {12'345, "12 KB"},    {999'499, "999 KB"},    {999'500, "1.0 MB"},     {1'240'000, "1.2 MB"},
        {987'654'321, "987.7 MB"}, {2'346'000'000, "2.35 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Diagnostics::byteCount(bytes), text) << bytes;
}

void setModified(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(Diagnostics, FileStateTellsSizeModeAndAge)
{
    TempDir home;
    home.write("file", "twelve bytes");
    ::chmod((home / "file").c_str(), 0640);
    setModified(home / "file", 1'000'000);
    home.makeFolder("folder");
    ::chmod((home / "folder").c_str(), 0700);
    setModified(home / "folder", 1'000'000);
    ASSERT_EQ(::symlink("/nowhere", (home / "link").c_str()), 0);
    setModified(home / "link", 1'000'000);

    EXPECT_EQ(Diagnostics::fileState(home / "file", 1'000'125.9), "12 bytes, 0640, changed 2m ago");
    EXPECT_EQ(Diagnostics::fileState(home / "folder", 1'000'000), "present, 0700, changed 0s ago");
    EXPECT_EQ(Diagnostics::fileState(home / "link", 1'000'000), "8 bytes, 0777, changed 0s ago")
        << "the link itself, not what it points to";
    EXPECT_EQ(Diagnostics::fileState(home / "file", 999'999), "12 bytes, 0640, changed ?") << "changed in the future";
    EXPECT_EQ(Diagnostics::fileState(home / "missing", 1'000'000), "missing");
}

TEST(Diagnostics, OpenCodeSchemaNamesTheSessionTables)
{
    TempDir home;
    struct Case {
        const char* name;
        OpenCodeTestDatabase::Schema schema;
        const char* tables;
    };
    const std::vector<Case> cases = {
        {"both", OpenCodeTestDatabase::both, "session, session_message, session_v2"},
        {"older", OpenCodeTestDatabase::v1, "session"},
        {"newer", OpenCodeTestDatabase::v2, "session_message, session_v2"},
        {"none", OpenCodeTestDatabase::none, ""},
    };
    for (const Case& c : cases) {
        const std::string path = home / (std::string(c.name) + ".db");
        OpenCodeTestDatabase database(path, c.schema);
        EXPECT_EQ(Diagnostics::openCodeSchema(path), c.tables) << c.name;
    }
    EXPECT_EQ(Diagnostics::openCodeSchema(home / "missing.db"), "n/a");
    home.write("text.db", "not a database at all, only text that is long enough to be a page header");
    EXPECT_EQ(Diagnostics::openCodeSchema(home / "text.db"), "can't read");
    home.makeFolder("folder.db");
    EXPECT_EQ(Diagnostics::openCodeSchema(home / "folder.db"), "can't open");
}

TEST(Diagnostics, HookRegistrationCountsTheEventsThatRunOurHook)
{
    TempDir home;
    const std::string program = ApprovalHooks::Paths::forHome(home.path(), {}).installedHook();
    const json::Json all = HookSettings::enabled(std::nullopt, program);
    json::Json some = all;
    some["hooks"].erase("Stop");
    some["hooks"].erase("SessionEnd");
    json::Json others = json::Json::object();
    others["hooks"]["Stop"] = json::Json::array({HookSettings::ourGroup("/usr/bin/other-hook")});

    EXPECT_EQ(Diagnostics::hookRegistration(home.path()), "not registered (no settings file)");
    const std::vector<std::pair<std::string, const char*>> cases = {
        {all.dump(), "registered for 7 of 7 events"},
        {some.dump(), "registered for 5 of 7 events"},
        {others.dump(), "not registered"},
        {"{}", "not registered"},
        {R"({"hooks": []})", "not registered"},
        {"{broken", "can't read the settings"},
    };
    for (const auto& [settings, text] : cases) {
        home.write(".claude/settings.json", settings);
        EXPECT_EQ(Diagnostics::hookRegistration(home.path()), text) << settings;
    }
}

TEST(Diagnostics, DistributionFromOsRelease)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION='39 (Workstation Edition)'\n", "Fedora 39 (Workstation Edition)"},
        {"NAME=Arch\n", "Arch"},
        {"# a comment\nID=thing\n", "?"},
        {"", "?"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(distributionName(text), name) << text;
}

TEST(Diagnostics, DesktopSessionFromTheEnvironment)
{
    using Env = std::map<std::string, std::string>;
    const std::vector<std::pair<Env, const char*>> cases = {
        {{{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "wayland"}}, "GNOME · Wayland"},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "w"}}, "KDE · X11"},
        {{{"XDG_CURRENT_DESKTOP", "sway"}, {"WAYLAND_DISPLAY", "wayland-1"}}, "sway · Wayland"},
        {{{"DISPLAY", ":0"}}, "? · X11"},
        {{{"XDG_SESSION_TYPE", "tty"}}, "? · tty"},
        {{{"XDG_CURRENT_DESKTOP", ""}}, "? · no display"},
    };
    for (const auto& [env, text] : cases) {
        const auto lookup = [&env](const char* name) -> std::optional<std::string> {
            const auto found = env.find(name);
            return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        EXPECT_EQ(desktopSession(lookup), text);
    }
}

TEST(Diagnostics, RecentLogKeepsTheNewestFortyInfoAndErrorLines)
{
    ScopedEnv zone("TZ", "UTC");
    ::tzset();
    std::vector<ALog::Entry> entries;
    for (int i = 0; i < 55; ++i)
        entries.push_back({1'700'000'000.0 + i, ALog::Level::info, "app", "line " + std::to_string(i)});
    entries.push_back({1'700'000'100.0, ALog::Level::debug, "feed", "every tick"});
    entries.push_back({1'700'000'101.0, ALog::Level::error, "catalog", "offline"});
    const std::vector<std::string> lines = Diagnostics::recentLog(entries);
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines.front(), "22:13:36 [app] line 16");
    EXPECT_EQ(lines[38], "22:14:14 [app] line 54");
    EXPECT_EQ(lines.back(), "22:15:01 [catalog] offline");
    EXPECT_TRUE(Diagnostics::recentLog({}).empty());
    ::unsetenv("TZ");
    ::tzset();
}

TEST(Diagnostics, HomeBecomesTildeOnlyWhereItNamesTheHome)
{
    const std::string home = "/home/ann";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/home/ann/work/app", "~/work/app"},
        {"/home/ann", "~"},
        {"cannot open /home/ann: gone", "cannot open ~: gone"},
        {"(/home/ann) and /home/ann/x", "(~) and ~/x"},
        {"/home/anna/work", "/home/anna/work"},
        {"/home/ann.old/x", "/home/ann.old/x"},
        {"/home/ann/home/ann/x", "~/home/ann/x"},
        {"/srv/home/ann/x", "/srv/home/ann/x"},
        {"HOME=/home/ann", "HOME=~"},
        {"no home here", "no home here"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Diagnostics::withHomeAsTilde(text, home), expected) << text;
    EXPECT_EQ(Diagnostics::withHomeAsTilde("/etc/x", "/"), "/etc/x") << "a home of / stays";
}

TEST(Diagnostics, PrivateTextsAreHiddenWhereverTheyAppear)
{
    const std::string home = "/home/ann";
    const std::string report = "asked: deploy to production now\n"
                               "ran: rm -rf /home/ann/build\n"
                               "logged as: rm -rf ~/build\n"
                               "short: ls\n"
                               "Settings: layout classic";
    const std::string hidden = Diagnostics::withoutPrivateTexts(
        report, home, {"deploy to production now", "rm -rf /home/ann/build", "ls", "production"});
    EXPECT_EQ(hidden, "asked: [hidden]\n"
                      "ran: [hidden]\n"
                      "logged as: [hidden]\n"
                      "short: ls\n"
                      "Settings: layout classic");
}

} // namespace
} // namespace qv::test
