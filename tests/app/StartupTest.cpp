#include "tests/app/AppHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Startup, RunsItsStepsInOrder)
{
    AppHarness app({.hooksEnabled = true});
    EXPECT_THAT(app.log(), ElementsAre(
        // stored fields: whether the hook is registered
        "hooks.isEnabled",
        // the live feed
        "feedEnvironment(demo=false)",
        // the registered hook is installed again
        "hooks.installHook",
        // crash and hang reports are saved from here on
        "crashes.subscribe",
        // media controls wired and enabled by the setting
        "nowPlaying.setCommands", "nowPlaying.setEnabled(true)",
        // password room; the desktop, clock and depth checks (the desktop
        // shows no picture here, so no depth work); catalogue age
        "biometrics.check", "clockSettings.read", "catalog.refreshIfNeeded(21600)",
        // feed.start(): its tick timer; then the model's own timer
        "scheduler.repeat(1)", "scheduler.repeat(1)",
        // the first refresh(): nothing live, so no process scan
        "nowPlaying.setKeepAlive(false)", "nowPlaying.update(none, 0, 0, false)",
        // then the desktop's away signals
        "away.observe"));
    EXPECT_TRUE(app.feed().isStarted());
    EXPECT_FALSE(app.feed().isDemo());
    EXPECT_TRUE(app.feed().publishesControl());
    EXPECT_EQ(app.model().refreshCount(), 1);
    EXPECT_EQ(AppModel::current(), &app.model());
}

TEST(Startup, QueuesWindowsUntilTheModelIsComplete)
{
    struct Case {
        const char* name;
        LaunchOptions launch;
        std::vector<std::string> windows;
    };
    const std::vector<Case> cases = {
        {"plain", {}, {"windows.showMainWindow"}},
        {"no window", {.noWindow = true}, {}},
        {"preview", {.preview = true}, {"windows.showMainWindow", "windows.showPreview"}},
        {"demo", {.demo = true}, {"windows.showMainWindow", "windows.showPreview"}},
        {"demo without window", {.demo = true, .noWindow = true}, {"windows.showPreview"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app({.launch = c.launch});
        for (const std::string& line : app.log())
            EXPECT_EQ(line.rfind("windows.", 0), std::string::npos) << "shown during start-up: " << line;
        app.clearLog();
        app.mainQueue.drain();
        EXPECT_EQ(app.log(), c.windows);
    }
}

TEST(Startup, DemoFeedPublishesNothingAndSkipsLiveWork)
{
    AppHarness app({.launch = {.demo = true, .noWindow = true}});
    EXPECT_TRUE(app.feed().isDemo());
    EXPECT_FALSE(app.feed().publishesControl());
    for (const std::string& line : app.log()) {
        EXPECT_NE(line, "processes.table");
        EXPECT_EQ(line.rfind("nowPlaying.update", 0), std::string::npos) << line;
    }
    EXPECT_FALSE(pathExists(app.home / ".quorvalent/control.json"));
}

TEST(Startup, ShowRecapShowsTheDemoRecapLater)
{
    AppHarness app({.launch = {.noWindow = true, .showRecap = true}});
    EXPECT_THAT(app.windows.recaps, IsEmpty());
    app.scheduler.fire();
    ASSERT_EQ(app.windows.recaps.size(), 1u);
    const Recap& recap = app.windows.recaps.front();
    EXPECT_EQ(recap.awayFor, 2820);
    ASSERT_FALSE(recap.finished.empty());
    bool oneFinishedTenMinutesAgo = false;
    for (const AgentSession& session : recap.finished) {
        EXPECT_EQ(session.status, AgentStatus::done);
        oneFinishedTenMinutesAgo |= session.endedAt == app.clock.now() - 600;
    }
    EXPECT_TRUE(oneFinishedTenMinutesAgo);
    // Once only.
    app.scheduler.fire();
    EXPECT_EQ(app.windows.recaps.size(), 1u);
}

TEST(Startup, FirstLaunchUsesTheDefaults)
{
    AppHarness app;
    EXPECT_TRUE(app.model().lockScreenControls());
    EXPECT_EQ(app.model().passwordRoom(), PasswordRoom::automatic);
    EXPECT_TRUE(app.model().recapOnReturn());
    EXPECT_FALSE(app.model().approvalAlerts());
    EXPECT_EQ(app.model().background(), BackgroundFile{});
    EXPECT_EQ(app.model().ledger().day, UsageLedger::today(app.clock));
    EXPECT_TRUE(app.model().ledger().sessions.empty());
    EXPECT_EQ(app.model().todayUsage(), TokenUsage{});
}

TEST(Startup, SettingsOfTheWrongTypeGiveTheDefaults)
{
    struct Case {
        const char* file;
        bool lockScreenControls;
        PasswordRoom room;
        bool recap;
    };
    const std::vector<Case> cases = {
        {R"({"lockScreenControls": false, "passwordRoom": "never", "recapOnReturn": false})", false,
         PasswordRoom::never, false},
        {R"({"passwordRoom": "always"})", true, PasswordRoom::always, true},
        {R"({"lockScreenControls": "no", "passwordRoom": 3, "recapOnReturn": 0})", true, PasswordRoom::automatic,
         true},
        {R"({"passwordRoom": "sometimes"})", true, PasswordRoom::automatic, true},
        {R"([1, 2])", true, PasswordRoom::automatic, true},
        {"not json", true, PasswordRoom::automatic, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AppHarness app({.launch = {.noWindow = true}, .files = {{".config/quorvalent/settings.json", c.file}}});
        EXPECT_EQ(app.model().lockScreenControls(), c.lockScreenControls);
        EXPECT_EQ(app.model().passwordRoom(), c.room);
        EXPECT_EQ(app.model().recapOnReturn(), c.recap);
    }
}

TEST(Startup, YesterdaysLedgerIsReplacedInMemoryOnly)
{
    const std::string yesterday = R"({"day": "2023-11-13", "sessions": {"a": {"agent": "Claude", "usage": )"
                                  R"({"input": 5, "output": 0, "cacheRead": 0, "cacheWrite5m": 0, "cacheWrite1h": 0, )"
                                  R"("costEstimated": false, "unpricedTokens": 0, "context": 0, "contextLimit": 0}}}})";
    AppHarness app({.launch = {.noWindow = true}, .files = {{".quorvalent/usage.json", yesterday}}});
    EXPECT_EQ(app.model().ledger().day, "2023-11-14");
    EXPECT_TRUE(app.model().ledger().sessions.empty());
    EXPECT_EQ(app.home.read(".quorvalent/usage.json"), yesterday);
}

} // namespace
} // namespace qv::test
