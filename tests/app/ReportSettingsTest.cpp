#include "app/model/UserDefaults.h"
#include "app/support/DiagnosticsReport.h"
#include "app/support/ReportSettings.h"
#include "app/support/Updates.h"
#include "app/wallpaper/CatalogStore.h"
#include "core/sys/ALog.h"
#include "tests/app/AppHarness.h"
#include "tests/app/QtEvents.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// What the settings below carry that the log and the report never show.
constexpr std::array secrets = {"anne-user", "hunter2", "s3cr3t", "frag"};

void expectNoSecrets(const std::string& text)
{
    for (const char* secret : secrets)
        EXPECT_THAT(text, Not(HasSubstr(secret)));
}

// A settings file and the report's lines on it, after the first: each key the
// application reads, whether it is set and whether it is taken.
TEST(ReportSettings, TellWhatIsSetAndTakenNeverTheValues)
{
    const struct {
        const char* name;
        const char* file; // nothing: no settings file
        const char* state; // what the first line tells of the file
        std::vector<std::string> lines;
    } cases[] = {
        {"no settings file", nullptr, "missing",
         {"  lockScreenControls: default", "  passwordRoom: default", "  recapOnReturn: default",
          "  catalogURL: default", "  updateFeedAddress: default", "  automaticUpdateChecks: default",
          "  lastUpdateCheck: default", "  QuorvalentMain: default"}},
        {"every key taken",
         R"({"lockScreenControls": false, "passwordRoom": "never", "recapOnReturn": true,
             "catalogURL": "https://anne-user:hunter2@pictures.example.org/c.json?sig=s3cr3t&x=1#frag",
             "updateFeedAddress": "http://127.0.0.1:8080/feed.json?key=s3cr3t",
             "automaticUpdateChecks": false, "lastUpdateCheck": 1700000000,
             "QuorvalentMain": {"x": 10, "y": 20, "width": 800, "height": 600}})",
         " bytes, ",
         {"  lockScreenControls: set", "  passwordRoom: set", "  recapOnReturn: set",
          "  catalogURL: set: https://pictures.example.org/c.json",
          "  updateFeedAddress: set: http://127.0.0.1:8080/feed.json", "  automaticUpdateChecks: set",
          "  lastUpdateCheck: set", "  QuorvalentMain: set"}},
        {"values that cannot be taken, and keys nobody reads",
         R"({"lockScreenControls": "s3cr3t-yes", "passwordRoom": "sometimes-s3cr3t", "recapOnReturn": 1,
             "catalogURL": 42, "updateFeedAddress": "anne-user:hunter2",
             "automaticUpdateChecks": null, "lastUpdateCheck": "s3cr3t",
             "QuorvalentMain": {"x": "s3cr3t"}, "catalogUrl": "https://s3cr3t.example.org/", "frag": 1})",
         " bytes, ",
         {"  lockScreenControls: set, not valid, so the default applies",
          "  passwordRoom: set, not valid, so the default applies",
          "  recapOnReturn: set, not valid, so the default applies",
          "  catalogURL: set, not valid, so the default applies",
          "  updateFeedAddress: set, refused: not a network address",
          "  automaticUpdateChecks: set, not valid, so the default applies",
          "  lastUpdateCheck: set, not valid, so the default applies",
          "  QuorvalentMain: set, not valid, so the default applies", "  2 other keys, not read"}},
        {"addresses off the rules",
         R"({"catalogURL": "http://anne-user:hunter2@pictures.example.org/c.json?sig=s3cr3t",
             "updateFeedAddress": "https://exa mple.org/feed.json?key=s3cr3t"})",
         " bytes, ",
         {"  lockScreenControls: default", "  passwordRoom: default", "  recapOnReturn: default",
          "  catalogURL: set, refused: plain http is taken from this machine only: http://pictures.example.org/c.json",
          "  updateFeedAddress: set, refused: not a valid address", "  automaticUpdateChecks: default",
          "  lastUpdateCheck: default", "  QuorvalentMain: default"}},
        {"a file that is not JSON", R"({"catalogURL": "https://example.org/?sig=s3cr3t)",
         ", couldn't be read whole at start, so only the settings before the mistake are used",
         {"  lockScreenControls: default", "  passwordRoom: default", "  recapOnReturn: default",
          "  catalogURL: default", "  updateFeedAddress: default", "  automaticUpdateChecks: default",
          "  lastUpdateCheck: default", "  QuorvalentMain: default"}},
        {"a file with a mistake after some settings", R"({"recapOnReturn": false, "passwordRoom": "never",})",
         ", couldn't be read whole at start, so only the settings before the mistake are used",
         {"  lockScreenControls: default", "  passwordRoom: set", "  recapOnReturn: set", "  catalogURL: default",
          "  updateFeedAddress: default", "  automaticUpdateChecks: default", "  lastUpdateCheck: default",
          "  QuorvalentMain: default"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir config;
        if (c.file)
            config.write("settings.json", c.file);
        const ManualClock clock;
        const UserDefaults defaults(config / "settings.json", clock);
        std::vector<std::string> lines = Diagnostics::settingsFileLines(defaults, 1'700'000'000);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].starts_with("Settings file: ")) << lines[0];
        EXPECT_THAT(lines[0], HasSubstr(c.state));
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines)
            expectNoSecrets(line);
    }
}

// The update feed and the catalogue at addresses that carry a user, a
// password, a query and a fragment, and settings that cannot be taken: the
// application fetches, fails and logs, and the report built afterwards holds
// none of what those addresses and values carry, in its settings or its log.
class ReportSecrets : public testing::Test {
protected:
    ReportSecrets() { network.setProxy(QNetworkProxy::NoProxy); }

    // The log lines of one refresh of the catalogue and one update check
    // under these settings.
    std::vector<ALog::Entry> fetchAndLog(AppHarness& app)
    {
        const size_t mark = ALog::recent().size();
        const QUrl catalogURL = CatalogStore::catalogURL(*app.defaults);
        CatalogStore store(CatalogSource{app.home.path(), &app.clock, &network, catalogURL, {.timeout = 300ms}});
        store.refresh();
        EXPECT_TRUE(runUntil([&] { return !store.busy(); }, 10000));
        Updates updates({.clock = &app.clock,
                         .scheduler = &scheduler,
                         .mainQueue = &app.mainQueue,
                         .defaults = app.defaults.get(),
                         .network = &network,
                         .build = {"1.2.3", "", ""},
                         .limits = {.maxBytes = 1024, .timeout = 20s, .deadline = 20s, .maxRedirects = 5}});
        updates.checkNow();
        EXPECT_TRUE(runUntil([&] { return updates.state() != Updates::State::checking; }, 10000));
        const std::vector<ALog::Entry> entries = ALog::recent();
        return {entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end()};
    }

    std::string report(AppHarness& app, std::vector<ALog::Entry> log)
    {
        return Diagnostics::report(app.model(), {{"1.2.3", "", "Release"}, {}, std::move(log)});
    }

    [[nodiscard]] std::string port() const { return std::to_string(server.url("").port()); }

    QCoreApplication& qt = application();
    QNetworkAccessManager network;
    LoopbackHttpServer server;
    ManualScheduler scheduler;
};

TEST_F(ReportSecrets, AddressesWithAUserAQueryAndAFragment)
{
    server.serve("/wallpapers/catalog.json?sig=s3cr3t&x=1", {.silent = true});
    server.serve("/feed.json?sig=s3cr3t&x=1",
                 {.body = gzipped(R"({"version": "9.0"})"), .headers = {{"Content-Encoding", "gzip"}}});
    const std::string settings = fmt::format(
        R"({{"catalogURL": "http://anne-user:hunter2@127.0.0.1:{0}/wallpapers/catalog.json?sig=s3cr3t&x=1#frag",
             "updateFeedAddress": "http://anne-user:hunter2@127.0.0.1:{0}/feed.json?sig=s3cr3t&x=1#frag",
             "passwordRoom": "sometimes-s3cr3t"}})",
        port());
    AppHarness app({.files = {{".config/quorvalent/settings.json", settings}}});
    const std::vector<ALog::Entry> log = fetchAndLog(app);
    for (const ALog::Entry& entry : log)
        expectNoSecrets(entry.message);
    const std::string text = report(app, log);
    expectNoSecrets(text);
    const std::string base = "http://127.0.0.1:" + port();
    EXPECT_THAT(text, HasSubstr("\n  catalogURL: set: " + base + "/wallpapers/catalog.json\n"));
    EXPECT_THAT(text, HasSubstr("\n  updateFeedAddress: set: " + base + "/feed.json\n"));
    EXPECT_THAT(text, HasSubstr("\n  passwordRoom: set, not valid, so the default applies\n"));
    EXPECT_THAT(text, HasSubstr("[catalog] Wallpaper catalogue: network unavailable: nothing came from " + base +
                                "/wallpapers/catalog.json for 0.3 s"));
    EXPECT_THAT(text, HasSubstr("[app] Update check failed: Couldn't read the update feed: " + base +
                                "/feed.json is compressed (gzip), which is not accepted"));
}

TEST_F(ReportSecrets, AddressesThatAreNoAddresses)
{
    AppHarness app({.files = {{".config/quorvalent/settings.json",
                               R"({"catalogURL": "https://exa mple.org/wallpapers/catalog.json?sig=s3cr3t#frag",
                                   "updateFeedAddress": "anne-user:hunter2-s3cr3t",
                                   "lockScreenControls": "s3cr3t-yes"})"}}});
    const std::vector<ALog::Entry> log = fetchAndLog(app);
    for (const ALog::Entry& entry : log)
        expectNoSecrets(entry.message);
    const std::string text = report(app, log);
    expectNoSecrets(text);
    EXPECT_THAT(text, HasSubstr("\n  catalogURL: set, refused: not a valid address\n"));
    EXPECT_THAT(text, HasSubstr("\n  updateFeedAddress: set, refused: not a network address\n"));
    EXPECT_THAT(text, HasSubstr("[catalog] Wallpaper catalogue: refused: not a valid address"));
    EXPECT_THAT(text, HasSubstr("[app] Update check failed: Couldn't read the update feed: not a network address"));
}

// Should a log line ever quote a value the report does not show, the report
// hides it.
TEST_F(ReportSecrets, ValuesQuotedByALogLineAreHidden)
{
    AppHarness app({.files = {{".config/quorvalent/settings.json",
                               R"({"catalogURL": "https://pictures.example.org/c.json?sig=s3cr3t-sig#fragment",
                                   "passwordRoom": "sometimes-s3cr3t"})"}}});
    const std::string text =
        report(app, {{1'700'000'000, ALog::Level::error, "app",
                      "Asked https://pictures.example.org/c.json?sig=s3cr3t-sig#fragment"},
                     {1'700'000'001, ALog::Level::error, "app", "Password room \"sometimes-s3cr3t\" unknown"}});
    expectNoSecrets(text);
    EXPECT_THAT(text, HasSubstr("Asked https://pictures.example.org/c.json?[hidden]#[hidden]"));
    EXPECT_THAT(text, HasSubstr("Password room \"[hidden]\" unknown"));
}

} // namespace
} // namespace qv::test
