#include "core/feed/DemoScript.h"
#include "core/feed/FeedRules.h"
#include "core/store/AppearanceFile.h"
#include "core/store/UsageLedger.h"
#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

using test::FeedHarness;
using test::session;

std::vector<std::string> ids(const std::vector<AgentSession>& list)
{
    std::vector<std::string> result;
    for (const auto& s : list)
        result.push_back(s.id);
    return result;
}

TEST(FeedLifecycle, StartTicksOnceAndKeepsOneTimer)
{
    FeedHarness h;
    h.feed().start();
    EXPECT_EQ(h.feed().tickCount(), 1);
    EXPECT_EQ(h.scheduler().liveTimers(), 1u);
    EXPECT_TRUE(h.watcherRunning());

    h.feed().start();
    EXPECT_EQ(h.scheduler().liveTimers(), 1u);
    EXPECT_EQ(h.feed().tickCount(), 2); // a restart does not reset the count

    h.tickAfter(1);
    EXPECT_EQ(h.feed().tickCount(), 3);

    h.feed().stop();
    EXPECT_EQ(h.scheduler().liveTimers(), 0u);
    EXPECT_FALSE(h.watcherRunning());
    h.tickAfter(1);
    EXPECT_EQ(h.feed().tickCount(), 3);
}

TEST(FeedLifecycle, DestroyingAStartedFeedStopsIt)
{
    FeedHarness h;
    h.feed().start();
    h.destroyFeed();
    EXPECT_EQ(h.scheduler().liveTimers(), 0u);
    EXPECT_FALSE(h.watcherRunning());
    h.fileEvent(); // the watcher's callback outlives nothing
}

TEST(FeedLifecycle, WatcherEventsMarkTheReadersDirty)
{
    FeedHarness h;
    h.feed().start();
    EXPECT_FALSE(h.feed().readersDirty());
    h.clock().advance(3);
    h.fileEvent();
    EXPECT_TRUE(h.feed().readersDirty());
    EXPECT_EQ(h.feed().lastFileEvent(), h.clock().now());
}

TEST(FeedLifecycle, ObserversHearOncePerTickAfterItIsComplete)
{
    FeedHarness h;
    h.reader(0).scanResult = {session("a", AgentStatus::working, 1, h.clock().now())};
    int calls = 0;
    FeedChanges last;
    std::vector<std::string> seen;
    h.feed().addObserver([&](const FeedChanges& changes) {
        ++calls;
        last = changes;
        seen = ids(h.feed().sessions()); // the tick is complete: the focus is already set
        EXPECT_EQ(h.feed().focusedID(), "a");
    });
    h.feed().start();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(last.has(FeedField::sessions));
    EXPECT_TRUE(last.has(FeedField::focusedID));
    EXPECT_EQ(seen, std::vector<std::string>{"a"});

    h.tickAfter(1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(last.has(FeedField::tickCount));
    EXPECT_FALSE(last.has(FeedField::sessions)); // an unchanged second changes no list
    EXPECT_FALSE(last.has(FeedField::all));
}

TEST(FeedOverrides, ProcessKnowledgeChangesStatuses)
{
    const std::set<std::string> paused{"p"};
    const std::map<std::string, std::string> asking{{"p", "Allow?"}, {"q", "Run rm?"}, {"w", "Run ls?"}, {"d", "?"}};
    const std::optional<std::set<std::string>> alive;
    const std::set<std::string> running{"r", "rw", "approved", "approvedBare"};
    const std::set<std::string> dead;
    const ProcessKnowledge known{paused, asking, alive, running, dead};

    struct Case {
        AgentSession in;
        AgentStatus status;
        std::string attention;
        std::string symbol;
        std::string verb;
    };
    AgentSession waiting = session("w", AgentStatus::waiting);
    waiting.attention = "own question";
    AgentSession runningWorker = session("rw", AgentStatus::working);
    runningWorker.actionVerb = "Editing";
    AgentSession pausedDone = session("p", AgentStatus::done);
    // Approved: the prompt stays the agent's last word while its command runs.
    AgentSession approved = session("approved", AgentStatus::waiting);
    approved.attention = "Wants to run the tests";
    approved.actionVerb = "Running";
    approved.actionObject = "npm test";
    approved.actionSymbol = "hand.raised";
    AgentSession approvedBare = session("approvedBare", AgentStatus::waiting);
    approvedBare.attention = "Needs your approval";
    const Case cases[] = {
        {session("p", AgentStatus::working), AgentStatus::paused, "", "", ""},        // paused beats asking
        {pausedDone, AgentStatus::done, "", "", ""},                                  // done stays done
        {session("q", AgentStatus::idle), AgentStatus::waiting, "Run rm?", "hand.raised", ""},
        {session("q", AgentStatus::working), AgentStatus::waiting, "Run rm?", "hand.raised", ""},
        {waiting, AgentStatus::waiting, "own question", "", ""},                       // keeps its own attention
        {session("d", AgentStatus::done), AgentStatus::done, "", "", ""},
        {session("r", AgentStatus::idle), AgentStatus::working, "", "terminal", "Running"},
        {runningWorker, AgentStatus::working, "", "", "Editing"},                      // keeps its own action
        {approved, AgentStatus::working, "", "terminal", "Running"},
        {approvedBare, AgentStatus::working, "", "terminal", "Running"},
    };
    for (const Case& c : cases) {
        const AgentSession out = withOverrides(c.in, known);
        EXPECT_EQ(out.status, c.status) << c.in.id << " " << statusWord(c.in.status);
        EXPECT_EQ(out.attention, c.attention) << c.in.id;
        EXPECT_EQ(out.actionSymbol, c.symbol) << c.in.id;
        EXPECT_EQ(out.actionVerb, c.verb) << c.in.id;
    }
    EXPECT_EQ(withOverrides(session("r", AgentStatus::idle), known).actionObject, "a long command");
    EXPECT_EQ(withOverrides(approved, known).actionObject, "npm test");
    EXPECT_EQ(withOverrides(approvedBare, known).actionObject, "a long command");
}

TEST(FeedOrdering, WaitingFirstThenByStartTime)
{
    std::vector<AgentSession> list{
        session("late-working", AgentStatus::working, 30), session("paused", AgentStatus::paused, 20),
        session("waiting", AgentStatus::waiting, 99),      session("early-working", AgentStatus::working, 10),
        session("done", AgentStatus::done, 1),             session("tie-1", AgentStatus::working, 20),
    };
    sortForDisplay(list);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"waiting", "early-working", "paused", "tie-1", "late-working", "done"}));
}

TEST(FeedTick, DoneSessionsLeaveTheDisplayButStayInAll)
{
    FeedHarness h;
    const double now = h.clock().now();
    h.reader(0).scanResult = {session("a", AgentStatus::working, 1, now), session("b", AgentStatus::working, 2, now)};
    h.feed().start();
    EXPECT_EQ(ids(h.feed().sessions()), (std::vector<std::string>{"a", "b"}));

    h.reader(0).scanResult[0].status = AgentStatus::done;
    h.fileEvent();
    h.tickAfter(2);
    EXPECT_EQ(ids(h.feed().sessions()), std::vector<std::string>{"b"});
    EXPECT_EQ(h.feed().all().size(), 2u);
}

TEST(FeedTick, AwayPeriodCollectsWhatFinishes)
{
    FeedHarness h;
    const double t = h.clock().now();
    AgentSession justBefore = session("before", AgentStatus::working, 1, t);
    AgentSession tooEarly = session("early", AgentStatus::done, 2, t);
    tooEarly.endedAt = t - 2;
    AgentSession later = session("later", AgentStatus::working, 3, t);
    h.reader(0).scanResult = {justBefore, tooEarly, later};
    h.feed().beginAway(t);
    h.feed().beginAway(t + 60); // a period in progress keeps its start
    EXPECT_EQ(h.feed().awaySince(), t);
    h.feed().start();

    h.reader(0).scanResult[0].status = AgentStatus::done;
    h.reader(0).scanResult[0].endedAt = t - 0.5;
    h.reader(0).scanResult[2].status = AgentStatus::done;
    h.reader(0).scanResult[2].endedAt = t + 100;
    h.fileEvent();
    h.tickAfter(2);
    EXPECT_EQ(ids(h.feed().sessions()), (std::vector<std::string>{"before", "later"}));
    EXPECT_EQ(h.feed().finished().size(), 2u);

    // A collected session that works again leaves the finished list.
    h.reader(0).scanResult[0].status = AgentStatus::working;
    h.fileEvent();
    h.tickAfter(2);
    EXPECT_EQ(h.feed().finished().size(), 1u);
    EXPECT_EQ(ids(h.feed().sessions()), (std::vector<std::string>{"before", "later"}));

    const auto finished = h.feed().endAway();
    EXPECT_EQ(ids(finished), std::vector<std::string>{"later"});
    EXPECT_EQ(ids(h.feed().sessions()), std::vector<std::string>{"before"});
    EXPECT_FALSE(h.feed().awaySince());
}

TEST(FeedTick, EndAwayListsNewestFirst)
{
    FeedHarness h;
    const double t = h.clock().now();
    h.feed().beginAway(t - 1000);
    for (double end : {100.0, 300.0, 200.0}) {
        AgentSession s = session(std::to_string(static_cast<int>(end)), AgentStatus::done, 1, t);
        s.endedAt = t - 1000 + end;
        h.reader(0).scanResult.push_back(s);
    }
    h.feed().start();
    EXPECT_EQ(ids(h.feed().endAway()), (std::vector<std::string>{"300", "200", "100"}));
}

TEST(FeedTick, PublishesTheControlFileEveryFifthTick)
{
    FeedHarness h;
    h.feed().setPublishesControl(true);
    h.reader(0).scanResult = {session("a", AgentStatus::working, 1, h.clock().now())};
    h.feed().start(); // tick 1 focuses "a" and so publishes once
    const std::string control = h.home() / ".quorvalent/control.json";
    const auto first = fileStamp(control);
    ASSERT_TRUE(first);
    for (int tick = 2; tick <= 4; ++tick) {
        h.tickAfter(1);
        EXPECT_EQ(fileStamp(control), first) << "tick " << tick;
    }
    h.tickAfter(1);
    EXPECT_NE(fileStamp(control), first);
}

// A FIFO in place of a document would block a plain read for good, and a link
// to /dev/zero would fill memory. Either is a file that cannot be read: the
// hook's records stay as last read, the others fall back to their defaults.
TEST(FeedTick, DocumentsThatAreNoRegularFilesNeitherStallNorFlood)
{
    struct Kind {
        const char* name;
        int (*lay)(const std::string& path);
    };
    const Kind kinds[] = {
        {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }},
        {"link to /dev/zero", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        FeedHarness h;
        const std::string t = std::to_string(h.clock().now());
        h.writeStateFile(R"({"sessions":{"a":{"id":"a","status":"working","updatedAt":)" + t + "}}}");
        h.home().write(".quorvalent/control.json", R"({"paused":["p"],"updatedAt":)" + t + "}");
        BackgroundFile appearance;
        appearance.glass = GlassLevel::frosted;
        Background::write(h.homePath(), appearance);
        UsageLedger{UsageLedger::today(h.clock()), {{"gone", {"Claude", TokenUsage{.input = 5}}}}}.save(h.homePath());
        h.feed().start();
        ASSERT_EQ(ids(h.feed().hookSessions()), std::vector<std::string>{"a"});
        ASSERT_TRUE(h.feed().controlFollow());
        ASSERT_EQ(h.feed().glass(), GlassLevel::frosted);
        ASSERT_TRUE(h.feed().todayUsage());

        for (const char* name : {"state.json", "control.json", "background.json", "usage.json"}) {
            const std::string path = h.home() / (std::string(".quorvalent/") + name);
            ASSERT_EQ(std::remove(path.c_str()), 0) << name;
            ASSERT_EQ(kind.lay(path), 0) << name;
        }
        for (int i = 0; i < 5; ++i)
            h.tickAfter(1); // the fifth reads the appearance and the ledger again
        EXPECT_EQ(h.feed().tickCount(), 6);
        EXPECT_EQ(ids(h.feed().hookSessions()), std::vector<std::string>{"a"});
        EXPECT_EQ(ids(h.feed().sessions()), std::vector<std::string>{"a"});
        EXPECT_FALSE(h.feed().controlFollow());
        EXPECT_EQ(h.feed().appearance(), BackgroundFile{});
        EXPECT_EQ(h.feed().glass(), GlassLevel::clear);
        EXPECT_FALSE(h.feed().todayUsage());
    }
}

TEST(DemoFeed, ClockAdvancesEveryOtherTickAndUsageIsStable)
{
    FeedHarness h({.demo = true});
    h.feed().start();
    EXPECT_EQ(h.feed().demoClock(), 1);
    h.tickAfter(1);
    EXPECT_EQ(h.feed().demoClock(), 1);
    h.tickAfter(1);
    EXPECT_EQ(h.feed().demoClock(), 2);
    EXPECT_FALSE(h.watcherRunning()); // demo feeds watch nothing
    EXPECT_FALSE(fileStamp(h.home() / ".quorvalent/control.json"));
}

TEST(DemoFeed, SyntheticContextFollowsTheIdHash)
{
    EXPECT_EQ(DemoScript::usage("a").context, 540000); // h = 97, 97 mod 61 = 36
    EXPECT_EQ(DemoScript::usage("a").contextLimit, 1000000);
    EXPECT_FALSE(DemoScript::usage("a").cost);
    EXPECT_EQ(DemoScript::usage("").context, 180000);
}

} // namespace
} // namespace qv
