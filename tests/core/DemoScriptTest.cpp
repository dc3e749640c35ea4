#include "core/feed/DemoScript.h"
#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

constexpr double now = 1'700'000'000.0;

const AgentSession& byId(const std::vector<AgentSession>& list, const std::string& id)
{
    for (const auto& s : list) {
        if (s.id == id)
            return s;
    }
    throw std::runtime_error("no session " + id);
}

// Distinct reply-group times, oldest first, as offsets from now.
std::vector<double> groupAges(const AgentSession& s)
{
    std::vector<double> ages;
    for (const auto& line : s.stream) {
        if (ages.empty() || ages.back() != line.at - now)
            ages.push_back(line.at - now);
    }
    return ages;
}

TEST(DemoScripts, AtClockTen)
{
    const auto sessions = DemoScript::sessions(10, 0, now);
    const struct {
        const char* id;
        const char* verb;
        const char* object;
        const char* symbol;
        std::optional<std::string> currentTodo;
        std::optional<std::string> todoLabel;
        std::vector<double> groupAges;
        int64_t toolCount;
    } cases[] = {
        {"demo-claude", "Reading", "AgentState", "doc.text", "Wire the live state", "1 of 5", {-100, -75, -50, -25}, 22},
        {"demo-codex", "Reading", "webhooks/router.ts", "doc.text", "Replay fixtures", "2 of 4", {-100, -75, -50, -25}, 24},
        {"demo-opencode", "Running", "hyperfine zsh", "terminal", "Cache compinit", "2 of 3", {-50, -25}, 26},
        {"demo-claude-2", "Running", "npm run build", "terminal", std::nullopt, std::nullopt, {-50, -25}, 28},
    };
    ASSERT_EQ(sessions.size(), 4u);
    for (size_t i = 0; i < sessions.size(); ++i) {
        const auto& c = cases[i];
        const AgentSession& s = sessions[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(s.id, c.id); // script order
        EXPECT_EQ(s.status, AgentStatus::working);
        EXPECT_EQ(s.actionVerb, c.verb);
        EXPECT_EQ(s.actionObject, c.object);
        EXPECT_EQ(s.actionSymbol, c.symbol);
        EXPECT_EQ(s.currentTodo(), c.currentTodo);
        EXPECT_EQ(s.todoLabel(), c.todoLabel);
        EXPECT_EQ(groupAges(s), c.groupAges);
        EXPECT_EQ(s.toolCount, c.toolCount);
        EXPECT_EQ(s.updatedAt, now);
        EXPECT_FALSE(s.endedAt);
        EXPECT_FALSE(s.usage);
        EXPECT_TRUE(s.attention.empty());
    }
    const AgentSession& claude = sessions[0];
    EXPECT_EQ(claude.agent, "Claude");
    EXPECT_EQ(claude.project, "quorvalent");
    EXPECT_EQ(claude.title, "Lock-screen saver for agent progress");
    EXPECT_EQ(claude.startedAt, now - 1460);
    EXPECT_EQ(claude.turnStartedAt, now - 744);
    // The second group's two lines share its time and differ by index.
    ASSERT_EQ(claude.stream.size(), 5u);
    EXPECT_EQ(claude.stream[1].text, "The card reads well, but the clock fights the wallpaper.");
    EXPECT_EQ(claude.stream[2].text, "I'll soften the gradient so it sits into the photo.");
    EXPECT_EQ(claude.stream[1].at, claude.stream[2].at);
    EXPECT_EQ(claude.stream[1].index, 0);
    EXPECT_EQ(claude.stream[2].index, 1);
    EXPECT_EQ(sessions[1].todos[0].title, "Map v1 \u2192 v2 events");
    EXPECT_EQ((std::vector<std::string>{sessions[1].todos[0].status, sessions[1].todos[2].status,
                                        sessions[1].todos[3].status}),
              (std::vector<std::string>{"completed", "in_progress", "pending"}));

    // A fractional clock is truncated.
    EXPECT_EQ(DemoScript::sessions(10.9, 0, now), sessions);
}

TEST(DemoScripts, TextsKeepTheirTypography)
{
    const auto& claude = DemoScript::mixed().scripts[0];
    EXPECT_EQ(claude.beats[1].object, "\u201cglassEffect\u201d");
    EXPECT_EQ(claude.beats[4].verb, "Running tests");
    EXPECT_EQ(claude.beats[4].object, "");
    EXPECT_EQ(DemoScript::mixed().scripts[1].replies[2][0], "Replaying last week's events against the new handlers.");
    EXPECT_EQ(DemoScript::mixed().name, "Mixed");
    EXPECT_FALSE(DemoScript::mixed().away);
    EXPECT_EQ(&DemoScript::pack(7), &DemoScript::mixed());
    EXPECT_EQ(&DemoScript::pack(-1), &DemoScript::mixed());
}

TEST(DemoScripts, OpenCodeAsksInTheLastTenUnitsOfEveryMinute)
{
    for (double clock : {49.0, 50.0, 55.5, 59.0, 60.0, 109.0, 110.0, 119.0, 120.0}) {
        const double unit = static_cast<double>(static_cast<int64_t>(clock) % 60);
        const bool asks = unit >= 50;
        const AgentSession s = byId(DemoScript::sessions(clock, 0, now), "demo-opencode");
        SCOPED_TRACE(clock);
        EXPECT_EQ(s.status, asks ? AgentStatus::waiting : AgentStatus::working);
        if (asks) {
            EXPECT_EQ(s.actionVerb, "Wants to run");
            EXPECT_EQ(s.actionObject, "brew uninstall nvm");
            EXPECT_EQ(s.actionSymbol, "hand.raised");
            EXPECT_EQ(s.attention, "Needs your approval to run brew uninstall nvm");
        }
        // Nobody else ever asks.
        for (const auto& other : DemoScript::sessions(clock, 0, now)) {
            if (other.id != "demo-opencode") {
                EXPECT_EQ(other.status, AgentStatus::working) << other.id;
            }
        }
    }
}

TEST(DemoScripts, ScriptWithoutTodosOrRepliesDividesByNothing)
{
    // Every clock gives the todo-less agent an empty list and no progress.
    for (double clock = 0; clock < 30; ++clock) {
        const AgentSession s = byId(DemoScript::sessions(clock, 0, now), "demo-claude-2");
        EXPECT_TRUE(s.todos.empty());
        EXPECT_FALSE(s.progress());
    }
    DemoScript::Script script;
    script.id = "bare";
    const DemoScript::Pack bare{"Bare", {script}, false};
    const auto sessions = DemoScript::sessions(bare, 7, now);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].todos.empty());
    EXPECT_TRUE(sessions[0].stream.empty());
    EXPECT_TRUE(sessions[0].actionVerb.empty());
}

TEST(DemoScripts, FinishedScriptShowsEverythingDone)
{
    DemoScript::Script script = DemoScript::mixed().scripts[0];
    script.status = AgentStatus::done;
    const DemoScript::Pack pack{"Done", {script}, true};
    const AgentSession s = DemoScript::sessions(pack, 10, now)[0];
    EXPECT_EQ(s.status, AgentStatus::done);
    EXPECT_EQ(s.actionVerb, "");
    EXPECT_EQ(s.actionObject, "");
    EXPECT_EQ(s.actionSymbol, "doc.text");
    EXPECT_EQ(s.progress(), 1.0);
    EXPECT_EQ(s.currentTodo(), std::nullopt);
    EXPECT_EQ(groupAges(s), (std::vector<double>{-125, -100, -75, -50, -25}));
    EXPECT_EQ(s.toolCount, 52);
    EXPECT_EQ(s.updatedAt, now - 248);
    EXPECT_EQ(s.endedAt, now - 248);
}

using test::FeedHarness;

TEST(DemoFeed, TwoMinutesOfTheMixedPack)
{
    FeedHarness h({.demo = true});
    h.feed().start();

    std::vector<std::string> claudeVerbs;
    std::set<std::string> todosInProgress;
    std::vector<std::string> focusOrder;
    std::vector<int64_t> waitingTicks;
    for (int64_t tick = 1; tick <= 120; ++tick) {
        if (tick > 1)
            h.tickAfter(1);
        const AgentFeed& feed = h.feed();
        ASSERT_EQ(feed.tickCount(), tick);
        ASSERT_EQ(feed.demoClock(), static_cast<double>((tick + 1) / 2));
        ASSERT_EQ(feed.sessions().size(), 4u);
        for (const auto& s : feed.sessions()) {
            ASSERT_TRUE(s.status == AgentStatus::working || s.status == AgentStatus::waiting) << s.id;
            ASSERT_EQ(s.usage, DemoScript::usage(s.id));
        }
        const AgentSession opencode = byId(feed.sessions(), "demo-opencode");
        if (opencode.status == AgentStatus::waiting) {
            waitingTicks.push_back(tick);
            EXPECT_EQ(feed.sessions().front().id, "demo-opencode"); // waiting sorts first
            EXPECT_EQ(feed.focusedID(), "demo-opencode");           // and holds the focus
        }
        const AgentSession claude = byId(feed.sessions(), "demo-claude");
        if (claudeVerbs.empty() || claudeVerbs.back() != claude.actionVerb)
            claudeVerbs.push_back(claude.actionVerb);
        if (auto current = claude.currentTodo())
            todosInProgress.insert(*current);
        if (feed.focusedID() && (focusOrder.empty() || focusOrder.back() != *feed.focusedID()))
            focusOrder.push_back(*feed.focusedID());
        ASSERT_EQ(feed.todayUsage(), DemoScript::todayUsage());
    }

    // Demo clock 50 to 59: ticks 99 to 118.
    ASSERT_EQ(waitingTicks.size(), 20u);
    EXPECT_EQ(waitingTicks.front(), 99);
    EXPECT_EQ(waitingTicks.back(), 118);
    // Rotation every 20 s visits everyone in display order; the question
    // then takes the focus.
    EXPECT_EQ(focusOrder, (std::vector<std::string>{"demo-codex", "demo-claude", "demo-opencode", "demo-claude-2",
                                                    "demo-codex", "demo-opencode"}));
    // A beat every two seconds, in the script's order, from clock 1 on.
    ASSERT_EQ(claudeVerbs.size(), 60u);
    EXPECT_EQ(std::vector<std::string>(claudeVerbs.begin(), claudeVerbs.begin() + 6),
              (std::vector<std::string>{"Searching", "Editing", "Building", "Running tests", "Reading", "Searching"}));
    EXPECT_EQ(todosInProgress.size(), 5u); // all five todos in turn
    EXPECT_EQ(h.feed().todayUsage()->todayText(), "~$6.42 \u00b7 5.2M tokens today");
}

TEST(DemoFeed, ChoosingThePackEndsAnAwayPeriodAndRefocuses)
{
    FeedHarness h({.demo = true});
    h.feed().setDemoPack(0); // not started: no tick
    EXPECT_EQ(h.feed().tickCount(), 0);

    h.feed().start();
    h.feed().beginAway(h.clock().now() - 100);
    h.feed().setPausedIDs({"demo-claude"});
    h.feed().focus("demo-claude-2");
    h.tickAfter(1);
    EXPECT_EQ(h.feed().focusedID(), "demo-claude-2");

    h.feed().setDemoPack(3);
    EXPECT_EQ(h.feed().tickCount(), 3);
    EXPECT_FALSE(h.feed().awaySince());
    EXPECT_TRUE(h.feed().finished().empty());
    EXPECT_TRUE(h.feed().pausedIDs().empty());
    EXPECT_EQ(h.feed().demoPack(), 0);
    EXPECT_EQ(h.feed().focusedID(), "demo-codex"); // the first demo session
}

} // namespace
} // namespace qv
