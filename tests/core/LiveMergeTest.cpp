#include "core/feed/FeedRules.h"
#include "core/sys/ALog.h"
#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

using test::FeedHarness;
using test::session;

struct Knowledge {
    std::set<std::string> paused;
    std::map<std::string, std::string> asking;
    std::optional<std::set<std::string>> alive;
    std::set<std::string> running;
    std::set<std::string> dead;
    ProcessKnowledge view() const { return {paused, asking, alive, running, dead}; }
};

TEST(HookOverlay, StatusAndAttentionAtTheTimeLimits)
{
    struct Case {
        AgentStatus reader;
        bool certain;
        AgentStatus hook;
        double hookUpdated; // the reader's record is updated at 100
        AgentStatus expected;
        std::string attention;
    };
    const Case cases[] = {
        {AgentStatus::working, false, AgentStatus::waiting, 99.5, AgentStatus::waiting, "hook asks"},
        {AgentStatus::working, false, AgentStatus::waiting, 99.0, AgentStatus::waiting, "hook asks"},
        {AgentStatus::working, false, AgentStatus::waiting, 98.5, AgentStatus::working, "reader"},
        {AgentStatus::waiting, false, AgentStatus::working, 98.5, AgentStatus::working, ""},
        {AgentStatus::waiting, false, AgentStatus::working, 98.0, AgentStatus::working, ""},
        {AgentStatus::waiting, false, AgentStatus::working, 97.5, AgentStatus::waiting, "reader"},
        {AgentStatus::waiting, true, AgentStatus::working, 100.0, AgentStatus::waiting, "reader"},
        {AgentStatus::done, false, AgentStatus::working, 101.0, AgentStatus::done, "reader"},
        // The reader's own record of the turn's end (read at 100) no older than
        // the hook's wait: the wait was answered, by Esc when no hook ran.
        {AgentStatus::idle, false, AgentStatus::waiting, 99.5, AgentStatus::idle, "reader"},
        {AgentStatus::idle, false, AgentStatus::waiting, 100.0, AgentStatus::idle, "reader"},
        {AgentStatus::done, false, AgentStatus::waiting, 99.5, AgentStatus::done, "reader"},
        {AgentStatus::idle, false, AgentStatus::waiting, 100.5, AgentStatus::waiting, "hook asks"},
    };
    for (const Case& c : cases) {
        AgentSession reader = session("x", c.reader, 1, 100);
        reader.attentionCertain = c.certain;
        reader.attention = "reader";
        reader.title = "from the reader";
        reader.endedAt = 100;
        AgentSession hook = session("x", c.hook, 1, c.hookUpdated);
        hook.attention = "hook asks";
        hook.title = "from the hook";
        const AgentSession merged = withHookOverlay(reader, hook);
        EXPECT_EQ(merged.status, c.expected) << statusWord(c.reader) << " vs hook " << statusWord(c.hook) << " at "
                                             << c.hookUpdated;
        EXPECT_EQ(merged.attention, c.attention);
        EXPECT_EQ(merged.title, "from the reader");
    }
}

TEST(Expiry, LimitsAreStrict)
{
    const double now = 100000;
    struct Case {
        AgentStatus status;
        double age;
        int knowledge; // 0 nothing known; 1 alive known without it; 2 alive; 3 paused; 4 running; 5 its process ended
        bool reported;
        std::optional<AgentStatus> expected; // nothing: dropped
    };
    const Case cases[] = {
        {AgentStatus::working, 600, 0, true, AgentStatus::working},
        {AgentStatus::working, 601, 0, true, AgentStatus::idle},
        {AgentStatus::working, 5000, 4, true, AgentStatus::working},
        {AgentStatus::working, 7200, 0, true, AgentStatus::idle},
        {AgentStatus::working, 7201, 0, true, std::nullopt},
        {AgentStatus::working, 7201, 2, true, AgentStatus::idle},
        {AgentStatus::working, 7201, 3, true, AgentStatus::idle},
        {AgentStatus::idle, 7200, 0, true, AgentStatus::idle},
        {AgentStatus::idle, 7201, 0, true, std::nullopt},
        {AgentStatus::idle, 7201, 2, false, AgentStatus::idle},
        {AgentStatus::waiting, 21600, 0, false, AgentStatus::waiting},
        {AgentStatus::waiting, 21601, 0, true, std::nullopt},
        {AgentStatus::waiting, 5, 1, false, std::nullopt},
        {AgentStatus::waiting, 50000, 1, true, AgentStatus::waiting},
        {AgentStatus::waiting, 50000, 2, false, AgentStatus::waiting},
        {AgentStatus::waiting, 50000, 3, false, AgentStatus::waiting},
        {AgentStatus::paused, 1e6, 0, false, AgentStatus::paused},
        {AgentStatus::done, 43200, 0, true, AgentStatus::done},
        {AgentStatus::done, 43201, 2, true, std::nullopt},
        // Whatever its records still say, a session whose agent was seen to end
        // works and waits no more.
        {AgentStatus::waiting, 5, 5, true, AgentStatus::idle},
        {AgentStatus::working, 5, 5, true, AgentStatus::idle},
        {AgentStatus::working, 7201, 5, true, std::nullopt},
        {AgentStatus::done, 5, 5, true, AgentStatus::done},
        {AgentStatus::idle, 7201, 5, true, std::nullopt},
    };
    for (const Case& c : cases) {
        Knowledge k;
        if (c.knowledge >= 1)
            k.alive.emplace();
        if (c.knowledge == 2)
            k.alive->insert("x");
        if (c.knowledge == 3)
            k.paused.insert("x");
        if (c.knowledge == 4)
            k.running.insert("x");
        if (c.knowledge == 5)
            k.dead.insert("x");
        const auto result = afterExpiry(session("x", c.status, 0, now - c.age), now, k.view(), c.reported);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << statusWord(c.status) << " aged " << c.age;
        if (result) {
            EXPECT_EQ(result->status, *c.expected) << statusWord(c.status) << " aged " << c.age;
        }
    }
}

TEST(ScanSchedule, FirstMatchingRowDecides)
{
    struct Case {
        ScanSchedule schedule;
        bool due;
    };
    const Case cases[] = {
        {{.readersDirty = true, .hasWatcher = true, .sinceLastScan = 1.4}, false},
        {{.readersDirty = true, .hasWatcher = true, .sinceLastScan = 1.5}, true},
        {{.readersDirty = false, .hasWatcher = false, .sinceLastScan = 1.9}, false},
        {{.readersDirty = false, .hasWatcher = false, .sinceLastScan = 2}, true},
        {{false, true, 29, 10, true}, false},
        {{false, true, 30, 10, false}, true},
        {{false, true, 2, 25, true}, true},
        {{false, true, 1.9, 25, true}, false},
        {{false, true, 29, 25, false}, false},
        {{false, true, 30, 25, false}, true},
        {{false, true, 2, 19.9, true}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scanIsDue(c.schedule), c.due)
            << "dirty " << c.schedule.readersDirty << " watcher " << c.schedule.hasWatcher << " scan "
            << c.schedule.sinceLastScan << " event " << c.schedule.sinceLastFileEvent;
    }
}

std::vector<std::string> allIDs(const AgentFeed& feed)
{
    std::vector<std::string> ids;
    for (const auto& s : feed.all())
        ids.push_back(s.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

const AgentSession* find(const AgentFeed& feed, const std::string& id)
{
    for (const auto& s : feed.all()) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

TEST(LiveMerge, LaterReadersWinAndTheHookLendsOnlyStatus)
{
    FeedHarness h;
    const double t = h.clock().now();
    AgentSession fromTranscripts = session("y", AgentStatus::working, 1, t);
    fromTranscripts.title = "transcript";
    AgentSession fromDatabase = session("y", AgentStatus::working, 1, t);
    fromDatabase.title = "database";
    h.reader(0).scanResult = {fromTranscripts, session("x", AgentStatus::working, 1, t)};
    h.reader(2).scanResult = {fromDatabase};
    h.writeStateFile(R"({"sessions":{"x":{"id":"x","status":"waiting","attention":"Allow?","updatedAt":)" +
                     std::to_string(t - 0.5) + R"(,"title":"hook"},"h":{"id":"h","status":"working","updatedAt":)" +
                     std::to_string(t) + "}}}");
    h.feed().start();
    EXPECT_EQ(allIDs(h.feed()), (std::vector<std::string>{"h", "x", "y"}));
    EXPECT_EQ(find(h.feed(), "y")->title, "database");
    EXPECT_EQ(find(h.feed(), "x")->status, AgentStatus::waiting);
    EXPECT_EQ(find(h.feed(), "x")->attention, "Allow?");
    EXPECT_EQ(find(h.feed(), "x")->title, ""); // the reader's, not the hook's "hook"
    EXPECT_EQ(find(h.feed(), "h")->title, "Claude session"); // only the hook knows it
}

TEST(LiveMerge, VanishedSessionsAreRetainedWhileTheirAgentMayLive)
{
    FeedHarness h;
    const double t = h.clock().now();
    h.reader(0).scanResult = {session("w", AgentStatus::working, 1, t), session("d", AgentStatus::done, 2, t)};
    h.feed().start();

    h.reader(0).scanResult.clear();
    h.fileEvent();
    h.tickAfter(2);
    EXPECT_EQ(find(h.feed(), "w")->status, AgentStatus::working); // liveness unknown: unchanged

    h.feed().setAliveIDs(std::set<std::string>{});
    h.tickAfter(1);
    EXPECT_EQ(find(h.feed(), "w")->status, AgentStatus::idle); // its process is gone
    EXPECT_EQ(find(h.feed(), "d")->status, AgentStatus::done);

    h.clock().advance(7201);
    h.tickAfter(1);
    EXPECT_EQ(allIDs(h.feed()), std::vector<std::string>{"d"});
}

// A killed agent leaves its transcript waiting and its hook record waiting;
// the application's scan saw its process end.
TEST(LiveMerge, ASessionWhoseAgentEndedLeavesTheScreenAtOnce)
{
    FeedHarness h;
    const double t = h.clock().now();
    h.reader(0).scanResult = {session("killed", AgentStatus::waiting, 1, t), session("other", AgentStatus::working, 2, t)};
    h.feed().start();
    h.feed().setAliveIDs(std::set<std::string>{"other"});
    h.tickAfter(1);
    EXPECT_EQ(find(h.feed(), "killed")->status, AgentStatus::waiting); // still reported: kept as it reads

    h.feed().setDeadIDs({"killed"});
    EXPECT_EQ(find(h.feed(), "killed")->status, AgentStatus::idle) << "before the next tick";
    ASSERT_EQ(h.feed().sessions().size(), 1u);
    EXPECT_EQ(h.feed().focused()->id, "other");
    h.tickAfter(1);
    EXPECT_EQ(find(h.feed(), "killed")->status, AgentStatus::idle);
    EXPECT_EQ(find(h.feed(), "killed")->attention, "");
    EXPECT_EQ(find(h.feed(), "other")->status, AgentStatus::working);
    ASSERT_EQ(h.feed().sessions().size(), 1u);
    EXPECT_EQ(h.feed().sessions()[0].id, "other");
}

TEST(LiveMerge, EndedIdsRemoveWhatAnySourceReports)
{
    FeedHarness h;
    const double t = h.clock().now();
    h.reader(0).scanResult = {session("gone", AgentStatus::working, 1, t), session("kept", AgentStatus::working, 1, t)};
    h.feed().start();
    EXPECT_EQ(allIDs(h.feed()).size(), 2u);

    h.writeStateFile(R"({"sessions":{},"ended":{"gone":1}})");
    h.tickAfter(1);
    EXPECT_EQ(allIDs(h.feed()), std::vector<std::string>{"kept"});

    // A missing file drops the hook's records but its ended ids stay in force.
    std::remove((h.home() / ".quorvalent/state.json").c_str());
    h.fileEvent();
    h.tickAfter(2);
    EXPECT_EQ(allIDs(h.feed()), std::vector<std::string>{"kept"});
}

TEST(LiveMerge, ReadersScanOnScheduleAndRefreshCheaplyBetween)
{
    FeedHarness h;
    h.reader(1).currentResult = std::vector<AgentSession>{session("c", AgentStatus::working, 1, h.clock().now())};
    h.feed().start();
    EXPECT_EQ(h.reader(0).scans, 1);
    EXPECT_EQ(h.reader(0).currents, 0);

    h.tickAfter(1); // watched, quiet, nothing working: 30 s between scans
    EXPECT_EQ(h.reader(0).scans, 1);
    EXPECT_EQ(h.reader(0).currents, 1);
    EXPECT_EQ(allIDs(h.feed()), std::vector<std::string>{"c"}); // the cheap result replaces the scan's

    h.fileEvent();
    h.tickAfter(0.4); // 1.4 s after the scan
    EXPECT_EQ(h.reader(0).scans, 1);
    h.tickAfter(0.1);
    EXPECT_EQ(h.reader(0).scans, 2);
    EXPECT_FALSE(h.feed().readersDirty());
}

TEST(LiveMerge, ReaderCountsAreLoggedOnlyWhenTheyChange)
{
    const auto countLines = [] {
        int n = 0;
        for (const auto& entry : ALog::recent())
            n += entry.message.starts_with("Sessions per reader (Claude, Codex, OpenCode): ");
        return n;
    };
    FeedHarness h({.watcher = false});
    const int before = countLines();
    h.reader(0).scanResult = {session("a", AgentStatus::idle, 1, h.clock().now())};
    h.feed().start();
    EXPECT_EQ(h.feed().readerCounts(), (std::vector<int64_t>{1, 0, 0}));
    EXPECT_EQ(ALog::recent().back().message, "Sessions per reader (Claude, Codex, OpenCode): [1, 0, 0]");
    h.tickAfter(2);
    h.tickAfter(2);
    EXPECT_EQ(countLines(), before + 1);
    h.reader(2).scanResult = {session("o", AgentStatus::idle, 1, h.clock().now())};
    h.tickAfter(2);
    EXPECT_EQ(countLines(), before + 2);
}

TEST(LiveMerge, AnUndecodableStateFileKeepsTheLastGoodRecordsAndIsLoggedOncePerChange)
{
    const auto countErrors = [] {
        int n = 0;
        for (const auto& entry : ALog::recent())
            n += entry.message == "Couldn't decode the hook state file";
        return n;
    };
    FeedHarness h;
    const double t = h.clock().now();
    h.writeStateFile(R"({"sessions":{"a":{"id":"a","status":"working","updatedAt":)" + std::to_string(t) + "}}}");
    h.feed().start();
    ASSERT_EQ(h.feed().hookSessions().size(), 1u);

    const int before = countErrors();
    h.writeStateFile(R"({"sessions":{"a":{"title":"no id"}}})");
    for (int i = 0; i < 5; ++i)
        h.tickAfter(1);
    EXPECT_EQ(countErrors(), before + 1);
    EXPECT_EQ(h.feed().hookSessions().size(), 1u);
    EXPECT_EQ(allIDs(h.feed()), std::vector<std::string>{"a"});

    h.writeStateFile("{broken");
    h.tickAfter(1);
    EXPECT_EQ(countErrors(), before + 2);
}

TEST(LiveMerge, ASecondWriteWithTheSameModificationTimeIsSeen)
{
    FeedHarness h;
    const std::string path = h.home() / ".quorvalent/state.json";
    h.writeStateFile(R"({"sessions":{"a":{"id":"a"}}})");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    h.feed().start();
    ASSERT_EQ(h.feed().hookSessions().front().id, "a");

    // Same size, same modification time, new file: as the hook's rename leaves it.
    h.home().write(".quorvalent/next.json", R"({"sessions":{"b":{"id":"b"}}})");
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (h.home() / ".quorvalent/next.json").c_str(), times, 0), 0);
    ASSERT_EQ(std::rename((h.home() / ".quorvalent/next.json").c_str(), path.c_str()), 0);
    h.tickAfter(1);
    EXPECT_EQ(h.feed().hookSessions().front().id, "b");
}

// The agent processes the records name go with them to the application's
// scan: as the last good read left them, and none once the file is gone.
TEST(LiveMerge, TheAgentProcessesTheRecordsNameFollowTheLastGoodRead)
{
    FeedHarness h;
    h.writeStateFile(R"({"sessions":{"a":{"id":"a","agentProcess":[4001,77]},"b":{"id":"b"}}})");
    h.feed().start();
    EXPECT_EQ(h.feed().hookAgents(), (HookAgents{{"a", ProcessStamp{4001, 77}}}));

    h.writeStateFile(R"({"sessions":{"a":{"id":"a","agentProcess":[4002,78]},"b":{"id":"b","agentProcess":[4003,79]}}})");
    h.tickAfter(1);
    EXPECT_EQ(h.feed().hookAgents(), (HookAgents{{"a", ProcessStamp{4002, 78}}, {"b", ProcessStamp{4003, 79}}}));

    h.writeStateFile("{broken");
    h.tickAfter(1);
    EXPECT_EQ(h.feed().hookAgents(), (HookAgents{{"a", ProcessStamp{4002, 78}}, {"b", ProcessStamp{4003, 79}}}));

    ASSERT_EQ(::unlink((h.home() / ".quorvalent/state.json").c_str()), 0);
    h.tickAfter(1);
    EXPECT_TRUE(h.feed().hookAgents().empty());
}

} // namespace
} // namespace qv
