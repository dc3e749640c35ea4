#include "tests/app/AppHarness.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

bool logged(const CallLog& log, const std::string& call)
{
    return std::find(log.begin(), log.end(), call) != log.end();
}

bool loggedPrefix(const CallLog& log, const std::string& prefix)
{
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// What one tick does, by its number, for a demo feed and a live one.
TEST(Tick, PeriodicWorkFollowsTheCallCount)
{
    struct Case {
        int64_t n;
        bool demo;
        bool live;
        // The appearance checks and the hook state share every tenth tick.
        bool passwordRoom, tenth, catalog, ledger, scan, nowPlaying;
    };
    const std::vector<Case> cases = {
        // n   demo   live   pwd    tenth  cat    ledger scan   nowPlaying
        {2, false, false, false, false, false, false, false, true},
        {6, false, false, false, false, false, true, false, true},
        {7, false, true, false, false, false, false, true, true},
        {10, false, false, false, true, false, false, true, true},
        {60, false, false, true, true, false, false, true, true},
        {600, false, false, true, true, true, false, true, true},
        {601, false, false, false, false, false, true, false, true},
        {6, true, false, false, false, false, false, false, false},
        {10, true, false, false, true, false, false, false, false},
        {60, true, false, true, true, false, false, false, false},
        {600, true, false, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("tick {} {} {}", c.n, c.demo ? "demo" : "live feed", c.live ? "live" : "idle"));
        AppHarness app({.launch = {.demo = c.demo, .noWindow = true}});
        const double now = app.clock.now() + 31;
        if (c.live) {
            app.processes.pidOf = {{"a", 100}};
            app.report({workingSession("a", now, 1000)});
        }
        app.refreshTo(c.n - 1);
        // Ledger updates are seen through the file, so start without one.
        std::remove((app.home / ".quorvalent/usage.json").c_str());
        app.clearLog();
        app.model().refresh();
        const CallLog& log = app.log();
        EXPECT_EQ(logged(log, "biometrics.check"), c.passwordRoom);
        EXPECT_EQ(logged(log, "hooks.isEnabled"), c.tenth);
        EXPECT_EQ(logged(log, "clockSettings.read"), c.tenth);
        EXPECT_EQ(logged(log, "catalog.refreshIfNeeded(21600)"), c.catalog);
        EXPECT_EQ(logged(log, "processes.table"), c.scan);
        EXPECT_EQ(loggedPrefix(log, "nowPlaying.update"), c.nowPlaying);
        if (!c.demo) {
            EXPECT_TRUE(logged(log, fmt::format("nowPlaying.setKeepAlive({})", c.live)));
        }
        EXPECT_EQ(pathExists(app.home / ".quorvalent/usage.json"), c.ledger && c.live);
    }
}

TEST(Tick, ProcessScanFillsTheFeedsIdSetsAndPublishesOnChangeOnly)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    // A session whose shell command has waited `ago` seconds.
    const auto pending = [now](const std::string& id, double ago, const std::string& command) {
        AgentSession session = workingSession(id, now);
        session.pendingBashSince = now - ago;
        session.pendingBashText = command;
        return session;
    };
    const AgentSession paused = pending("paused", 30, "rm -rf build");
    const AgentSession asking = pending("asking", 6.5, "npm test");
    const AgentSession exactly = pending("exactly", 6, "make");
    const AgentSession running = pending("running", 60, "cargo build");
    const AgentSession unknown = pending("unknown", 60, "ls");
    app.processes.pidOf = {{"paused", 11}, {"asking", 12}, {"exactly", 13}, {"running", 14}};
    app.processes.stopped = {11};
    app.processes.runningShell = {{14, now - 50}};
    app.report({paused, asking, exactly, running, unknown});

    app.model().refresh();
    const AgentFeed& feed = app.feed();
    EXPECT_EQ(feed.pausedIDs(), (std::set<std::string>{"paused"}));
    EXPECT_EQ(feed.askingIDs(), (std::map<std::string, std::string>{{"asking", "npm test"}}));
    EXPECT_EQ(feed.runningIDs(), (std::set<std::string>{"running"}));
    EXPECT_EQ(feed.aliveIDs(), (std::set<std::string>{"asking", "exactly", "paused", "running"}));
    EXPECT_EQ(app.model().pids().size(), 4u);
    const auto control = fileStamp(app.home / ".quorvalent/control.json");
    ASSERT_TRUE(control);

    // Nothing changed: no new control file.
    std::remove((app.home / ".quorvalent/control.json").c_str());
    app.model().refresh();
    EXPECT_FALSE(pathExists(app.home / ".quorvalent/control.json"));
}

TEST(Tick, FirstScanPublishesEvenWhenEverythingIsEmpty)
{
    AppHarness app({.launch = {.noWindow = true}});
    EXPECT_FALSE(app.feed().aliveIDs());
    std::remove((app.home / ".quorvalent/control.json").c_str());
    app.refreshTo(10);
    EXPECT_EQ(app.feed().aliveIDs(), std::set<std::string>{});
    EXPECT_TRUE(pathExists(app.home / ".quorvalent/control.json"));
}

TEST(Tick, NowPlayingIsControllableOnlyWithAKnownProcess)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    app.processes.pidOf = {{"b", 7}};
    app.report({workingSession("a", now), workingSession("b", now - 1)});
    app.clearLog();
    app.model().refresh();
    const std::string focused = app.feed().focused()->id;
    EXPECT_THAT(app.log(), Contains(fmt::format("nowPlaying.update({}, {}, 2, {})", focused, app.feed().focusedIndex(),
                                                focused == "b")));
}

// A tree the application paused stays paused while its session shows as
// paused; once the session's record says it is done, the next scan lets it
// go, as nothing would ever offer to resume it.
TEST(Tick, APausedTreeWhoseSessionIsDoneIsLetGoAtTheNextScan)
{
    AppHarness app({.launch = {.noWindow = true}});
    app.processes.pidOf = {{"p", 11}};
    app.processes.stopped = {11};
    app.processes.pausedHere = {11};
    app.report({workingSession("p", app.clock.now() + 31)});
    app.model().refresh();
    EXPECT_EQ(app.feed().pausedIDs(), std::set<std::string>{"p"});
    EXPECT_FALSE(loggedPrefix(app.log(), "processes.release"));

    AgentSession done = workingSession("p", app.clock.now() + 31);
    done.status = AgentStatus::done;
    app.report({done});
    app.model().refresh();
    EXPECT_TRUE(logged(app.log(), "processes.release(11)"));
    EXPECT_EQ(app.feed().pausedIDs(), std::set<std::string>{});
}

// A Codex session whose work runs in the shared daemon: no Pause anywhere,
// and Now Playing says so, until the daemon has gone; a paused one can
// always be resumed.
TEST(Tick, ASessionThatCannotBePausedIsOfferedNoPause)
{
    AppHarness app({.launch = {.noWindow = true}});
    app.processes.pidOf = {{"c", 21}};
    app.processes.unpausable = {21};
    app.report({workingSession("c", app.clock.now() + 31)});
    app.clearLog();
    app.model().refresh();
    EXPECT_THAT(app.log(), Contains("nowPlaying.update(c, 0, 1, false)"));
    EXPECT_FALSE(app.model().isControllable("c"));
    app.model().setPaused(*app.feed().focused(), true);
    EXPECT_FALSE(loggedPrefix(app.log(), "processes.pause"));

    app.processes.stopped = {21};
    app.model().refresh();
    EXPECT_TRUE(app.model().isControllable("c"));
    app.model().setPaused(*app.feed().focused(), false);
    EXPECT_TRUE(logged(app.log(), "processes.resume(21)"));

    app.processes.stopped.clear();
    app.processes.unpausable.clear();
    app.clearLog();
    app.model().refresh();
    EXPECT_THAT(app.log(), Contains("nowPlaying.update(c, 0, 1, true)"));
}

// The hook's "waiting" stays the last word while an approved command runs:
// seen running, the session reads as running at the feed's next tick. A
// command left running in the background before the call is not the one
// the session waits on.
TEST(Tick, AWaitingSessionWhoseApprovedCommandRunsReadsAsRunning)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    const auto waiting = [now](const std::string& id) {
        AgentSession session = workingSession(id, now);
        session.status = AgentStatus::waiting;
        session.attention = "Wants to run the tests";
        session.actionVerb = "Running";
        session.actionObject = "npm test";
        session.pendingBashSince = now - 2;
        session.pendingBashText = "Wants to run the tests";
        return session;
    };
    app.processes.pidOf = {{"approved", 31}, {"background", 32}};
    app.processes.runningShell = {{31, now - 1}, {32, now - 120}};
    app.report({waiting("approved"), waiting("background")});
    app.model().refresh();
    EXPECT_EQ(app.feed().runningIDs(), std::set<std::string>{"approved"});
    app.feed().tick();
    std::map<std::string, AgentStatus> statuses;
    for (const AgentSession& session : app.feed().all())
        statuses[session.id] = session.status;
    EXPECT_EQ(statuses["approved"], AgentStatus::working);
    EXPECT_EQ(statuses["background"], AgentStatus::waiting);
}

TEST(Ledger, CountsNeverFallWithinADayAndContextFollows)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    const auto usage = [](int64_t total, int64_t context) {
        TokenUsage u;
        u.input = total;
        u.context = context;
        return u;
    };
    struct Step {
        const char* name;
        TokenUsage reported;
        TokenUsage recorded;
    };
    const std::vector<Step> steps = {
        {"first", usage(1000, 10), usage(1000, 10)},
        {"rises", usage(1500, 10), usage(1500, 10)},
        {"same total, new context", usage(1500, 20), usage(1500, 20)},
        {"falls with a new context", usage(900, 30), usage(1500, 30)},
        {"falls with the same context", usage(900, 30), usage(1500, 30)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        AgentSession session = workingSession("a", now);
        session.usage = step.reported;
        app.report({session});
        app.model().refresh();
        while (app.model().refreshCount() % 5 != 1)
            app.model().refresh();
        ASSERT_TRUE(app.model().ledger().sessions.contains("a"));
        EXPECT_EQ(app.model().ledger().sessions.at("a").usage, step.recorded);
        EXPECT_EQ(app.model().todayUsage().input, step.recorded.input);
        const auto stored = UsageLedger::read(app.home.path());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->sessions.at("a").usage, step.recorded);
    }
}

TEST(Ledger, MidnightStartsAnEmptyDayAndKeepsYesterdaysFile)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    app.report({workingSession("a", now, 1000)});
    app.refreshTo(6);
    ASSERT_EQ(app.model().todayUsage().input, 1000);
    const std::string yesterday = app.home.read(".quorvalent/usage.json");

    // Past local midnight the session reports no usage for the new day yet.
    app.clock.set(app.clock.startOfLocalDay(app.clock.now()) + 86400 + 60);
    app.report({workingSession("a", app.clock.now())});
    app.refreshTo(11);
    EXPECT_EQ(app.model().ledger().day, UsageLedger::today(app.clock));
    EXPECT_EQ(app.model().todayUsage(), TokenUsage{});
    EXPECT_EQ(app.home.read(".quorvalent/usage.json"), yesterday);
}

} // namespace
} // namespace qv::test
