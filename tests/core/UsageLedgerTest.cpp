#include "core/feed/AgentFeed.h"
#include "core/store/UsageLedger.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

TokenUsage tokens(int64_t input, int64_t context = 0, std::optional<double> cost = std::nullopt, bool estimated = false)
{
    TokenUsage usage;
    usage.input = input;
    usage.context = context;
    usage.contextLimit = context > 0 ? 200000 : 0;
    usage.cost = cost;
    usage.costEstimated = estimated;
    return usage;
}

AgentSession withUsage(const std::string& id, std::optional<TokenUsage> usage, const std::string& agent = "Claude")
{
    AgentSession session;
    session.id = id;
    session.agent = agent;
    session.usage = usage;
    return session;
}

TEST(UsageLedgerKeys, TodayIsTheLocalDate)
{
    const double march4Noon = 1772625600; // 2026-03-04 12:00 UTC
    EXPECT_EQ(UsageLedger::today(test::ManualClock(march4Noon)), "2026-03-04");
    EXPECT_EQ(UsageLedger::today(test::ManualClock(march4Noon + 11 * 3600, 2 * 3600)), "2026-03-05");
    EXPECT_EQ(UsageLedger::today(test::ManualClock(march4Noon - 13 * 3600, -5 * 3600)), "2026-03-03");
    EXPECT_EQ(UsageLedger::url("/home/u"), "/home/u/.quorvalent/usage.json");
}

TEST(UsageLedgerUpdate, CountsNeverFallWithinADayAndRollOverAtMidnight)
{
    UsageLedger ledger{"2026-03-04", {}};
    const struct {
        const char* day;
        std::optional<TokenUsage> reported;
        bool changed;
        int64_t input;   // the entry's counts afterwards (absent entry: -1)
        int64_t context; // the entry's context afterwards
    } steps[] = {
        {"2026-03-04", tokens(0, 5000), false, -1, 0},     // no tokens: not entered
        {"2026-03-04", std::nullopt, false, -1, 0},        // no usage at all
        {"2026-03-04", tokens(1000, 5000), true, 1000, 5000},
        {"2026-03-04", tokens(1000, 5000), false, 1000, 5000}, // nothing new
        {"2026-03-04", tokens(1500, 9000), true, 1500, 9000},
        {"2026-03-04", tokens(200, 3000), true, 1500, 3000}, // shrunk: counts kept, context follows
        {"2026-03-04", tokens(200, 3000), false, 1500, 3000},
        {"2026-03-04", tokens(1500, 4000), true, 1500, 4000}, // equal total, new context
        {"2026-03-05", tokens(200, 3000), true, 200, 3000},  // a new day starts empty
    };
    int step = 0;
    for (const auto& s : steps) {
        ++step;
        EXPECT_EQ(ledger.update({withUsage("s", s.reported)}, s.day), s.changed) << "step " << step;
        EXPECT_EQ(ledger.day, s.day);
        const auto entry = ledger.sessions.find("s");
        if (s.input < 0) {
            EXPECT_EQ(entry, ledger.sessions.end()) << "step " << step;
            continue;
        }
        ASSERT_NE(entry, ledger.sessions.end()) << "step " << step;
        EXPECT_EQ(entry->second.usage.input, s.input) << "step " << step;
        EXPECT_EQ(entry->second.usage.context, s.context) << "step " << step;
        EXPECT_EQ(entry->second.usage.contextLimit, 200000) << "step " << step;
    }

    // Rolling over alone changes no entry to save, but it does empty the ledger.
    EXPECT_FALSE(ledger.update({}, "2026-03-06"));
    EXPECT_TRUE(ledger.sessions.empty());
}

TEST(UsageLedgerUpdate, ShrunkenUsageKeepsCostAndTakesTheSessionsAgent)
{
    UsageLedger ledger{"d", {{"s", {"Claude", tokens(1000, 10, 2.5, true)}}}};
    ledger.sessions["s"].usage.unpricedTokens = 40;
    EXPECT_TRUE(ledger.update({withUsage("s", tokens(10, 20, 0.1, false), "Codex")}, "d"));
    const UsageLedger::Entry& entry = ledger.sessions.at("s");
    EXPECT_EQ(entry.agent, "Codex");
    EXPECT_EQ(entry.usage.input, 1000);
    EXPECT_EQ(entry.usage.cost, 2.5);
    EXPECT_TRUE(entry.usage.costEstimated);
    EXPECT_EQ(entry.usage.unpricedTokens, 40);
    EXPECT_EQ(entry.usage.context, 20);
}

TEST(UsageLedgerTotal, SumsCountsAndOnlyTheCostsThereAre)
{
    TokenUsage a = tokens(100, 70000, 1.5, true);
    a.output = 10;
    a.cacheRead = 1000;
    a.cacheWrite5m = 5;
    a.cacheWrite1h = 1;
    a.unpricedTokens = 7;
    TokenUsage b = tokens(50, 90000);
    b.unpricedTokens = 50;
    const UsageLedger ledger{"d", {{"a", {"Claude", a}}, {"b", {"Codex", b}}}};
    const TokenUsage total = ledger.total();
    EXPECT_EQ(total.totalTokens(), 1166);
    EXPECT_EQ(total.unpricedTokens, 57);
    EXPECT_EQ(total.cost, 1.5);
    EXPECT_TRUE(total.costEstimated);
    EXPECT_EQ(total.context, 0);
    EXPECT_EQ(total.contextLimit, 0);

    const UsageLedger unpriced{"d", {{"b", {"Codex", b}}, {"c", {"Codex", tokens(5)}}}};
    EXPECT_EQ(unpriced.total().cost, std::nullopt);
    EXPECT_FALSE(unpriced.total().costEstimated);
    // An estimate among entries without cost does not make an exact cost estimated.
    const UsageLedger exact{"d", {{"a", {"Claude", tokens(1, 0, 0.5, false)}}, {"b", {"Codex", b}}}};
    EXPECT_FALSE(exact.total().costEstimated);
}

TEST(UsageLedgerTotal, HugeEntriesStopAtTheTopOfTheRange)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    TokenUsage huge = tokens(most, 0, 1.0, true);
    huge.output = most;
    huge.unpricedTokens = most;
    const UsageLedger ledger{"d", {{"a", {"Claude", huge}}, {"b", {"Codex", huge}}, {"c", {"Codex", tokens(5)}}}};
    const TokenUsage total = ledger.total();
    EXPECT_EQ(total.input, most);
    EXPECT_EQ(total.output, most);
    EXPECT_EQ(total.unpricedTokens, most);
    EXPECT_EQ(total.totalTokens(), most);
    EXPECT_EQ(total.cost, 2.0);
}

TEST(UsageLedgerFile, KeepsOnlyTodaysLedgerAndReadsStrictly)
{
    test::TempDir home;
    UsageLedger ledger{"2026-03-04", {{"s", {"Claude", tokens(1000, 0, 0.25, true)}}}};
    ledger.save(home.path());
    EXPECT_EQ(UsageLedger::read(home.path()), ledger);
    EXPECT_EQ(UsageLedger::load(home.path(), "2026-03-04"), ledger);
    EXPECT_EQ(UsageLedger::load(home.path(), "2026-03-05"), (UsageLedger{"2026-03-05", {}}));

    for (const char* bad : {R"({"day":"2026-03-04"})", R"({"sessions":{}})",
                            R"({"day":"2026-03-04","sessions":{"s":{"agent":"Claude"}}})",
                            R"({"day":"2026-03-04","sessions":{"s":{"usage":{}}}})", R"({"day":4,"sessions":{}})"})
        EXPECT_EQ(decodeUsageLedger(bad), std::nullopt) << bad;
    home.write(".quorvalent/usage.json", "{");
    EXPECT_EQ(UsageLedger::load(home.path(), "2026-03-04"), (UsageLedger{"2026-03-04", {}}));
}

class TodayUsage : public ::testing::Test {
protected:
    void storeLedger(const std::string& day, int64_t tokensOfS)
    {
        UsageLedger{day, {{"S", {"Claude", tokens(tokensOfS)}}}}.save(home.path());
    }
    std::optional<int64_t> today(const std::vector<AgentSession>& sessions)
    {
        const auto usage = AgentFeed::today(sessions, home.path(), clock);
        return usage ? std::optional(usage->totalTokens()) : std::nullopt;
    }

    test::TempDir home;
    test::ManualClock clock{1772625600}; // 2026-03-04 12:00 UTC
};

TEST_F(TodayUsage, EachSessionCountsWithTheLargerOfLedgerAndReport)
{
    storeLedger("2026-03-04", 1000);
    EXPECT_EQ(today({withUsage("S", tokens(800))}), 1000);
    EXPECT_EQ(today({withUsage("S", tokens(1200))}), 1200);
    EXPECT_EQ(today({}), 1000); // counted today though no source reports it now
    EXPECT_EQ(today({withUsage("T", tokens(5)), withUsage("U", std::nullopt)}), 1005);
    EXPECT_EQ(UsageLedger::read(home.path())->sessions.size(), 1u); // only read, never written
}

TEST_F(TodayUsage, HugeUsagesStopAtTheTopOfTheRange)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    storeLedger("2026-03-04", most);
    EXPECT_EQ(today({withUsage("T", tokens(most)), withUsage("U", tokens(1))}), most);
}

TEST_F(TodayUsage, NothingWhenNothingCountsAndYesterdayIsIgnored)
{
    EXPECT_EQ(today({withUsage("S", tokens(0))}), std::nullopt); // no ledger, no tokens
    storeLedger("2026-03-03", 1000);
    EXPECT_EQ(today({}), std::nullopt);
    EXPECT_EQ(today({withUsage("S", tokens(30))}), 30);
}

} // namespace
} // namespace qv
