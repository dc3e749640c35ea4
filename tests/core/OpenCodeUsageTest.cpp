#include "core/model/JsonFields.h"
#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/OpenCodeSessions.h"
#include "tests/core/OpenCodeTestDatabase.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using json::Json;
using test::OpenCodeTestDatabase;

Json tokens(int input, int output, int read, std::optional<int> write, int reasoning = 0)
{
    Json cache = {{"read", read}};
    if (write)
        cache["write"] = *write;
    return {{"input", input}, {"output", output}, {"reasoning", reasoning}, {"cache", cache}};
}

Json assistant(const Json& counts, std::optional<double> cost, const std::string& model = "claude-opus-4-6-20260101")
{
    Json data = {{"tokens", counts}, {"model", {{"id", model}}}};
    if (cost)
        data["cost"] = *cost;
    return data;
}

// Today's usage of session "p", in a zone five and a half hours east of UTC.
class OpenCodeUsageTest : public ::testing::Test {
protected:
    OpenCodeUsageTest() : clock(1'700'000'000, 5.5 * 3600), today(clock.startOfLocalDay(clock.now()))
    {
        db.sessionV2({.id = "p", .updated = today + 3000});
    }

    void message(const std::string& session, double seq, const std::string& type, double at, const Json& data) const
    {
        db.messageV2(session, seq, type, at, data.is_string() ? data.get<std::string>() : data.dump());
    }

    std::optional<TokenUsage> usage()
    {
        OpenCodeDatabase database(dir / "opencode.db");
        return OpenCode::usageV2(database, "p", today);
    }

    test::TempDir dir;
    OpenCodeTestDatabase db{dir / "opencode.db", OpenCodeTestDatabase::v2};
    test::ManualClock clock;
    double today;
};

TEST_F(OpenCodeUsageTest, TodaysTotalsIncludeChildSessionsButTheContextIsTheSessionsOwn)
{
    db.sessionV2({.id = "c", .updated = today + 2500, .parent = "p"});
    db.sessionV2({.id = "other", .updated = today + 2500});
    message("p", 1, "assistant", today - 10, assistant(tokens(5000, 5000, 0, 0), 3));
    message("p", 2, "user", today + 5, {{"tokens", tokens(1, 1, 1, 1)}});
    message("p", 3, "assistant", today, assistant(tokens(10, 1, 100, 0), 0.01));
    message("p", 4, "assistant", today + 100, assistant(tokens(100, 20, 1000, 50, 5), 0.25));
    message("p", 5, "assistant", today + 150, "{\"tokens\": oops");
    message("c", 1, "assistant", today + 200, assistant(tokens(7, 3, 0, 0), 0.05, "gpt-9"));
    message("other", 1, "assistant", today + 200, assistant(tokens(9999, 0, 0, 0), 1));

    const auto u = usage();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->input, 117);
    EXPECT_EQ(u->output, 29);
    EXPECT_EQ(u->cacheRead, 1100);
    EXPECT_EQ(u->cacheWrite5m, 50);
    EXPECT_EQ(u->cacheWrite1h, 0);
    ASSERT_TRUE(u->cost);
    EXPECT_NEAR(*u->cost, 0.31, 1e-12);
    EXPECT_FALSE(u->costEstimated);
    EXPECT_EQ(u->unpricedTokens, 0);
    EXPECT_EQ(u->context, 1150);
    EXPECT_EQ(u->contextLimit, 1'000'000);
}

TEST_F(OpenCodeUsageTest, NoAssistantMessageGivesNoUsage)
{
    EXPECT_FALSE(usage().has_value());
    message("p", 1, "user", today + 10, {{"text", "hello"}});
    EXPECT_FALSE(usage().has_value());
}

TEST_F(OpenCodeUsageTest, EarlierDaysGiveZeroCountsAndNoCostButStillTheContext)
{
    message("p", 1, "assistant", today - 0.001, assistant(tokens(10, 20, 30, 40), 1.5, "claude-haiku-4-5"));
    const auto u = usage();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->totalTokens(), 0);
    EXPECT_FALSE(u->cost.has_value());
    EXPECT_EQ(u->context, 80);
    EXPECT_EQ(u->contextLimit, 200'000);
}

TEST_F(OpenCodeUsageTest, CostIsZeroWhenTodaysMessagesCarryNone)
{
    message("p", 1, "assistant", today + 1, assistant(tokens(10, 20, 30, 40), std::nullopt, "unknown-model"));
    const auto u = usage();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->cost, 0.0);
    EXPECT_EQ(u->context, 80);
    EXPECT_EQ(u->contextLimit, 0);
}

TEST_F(OpenCodeUsageTest, NewestMessageWithoutCacheWritesLeavesTheContextEmpty)
{
    message("p", 1, "assistant", today + 1, assistant(tokens(10, 20, 30, 40), 0.1));
    message("p", 2, "assistant", today + 2, assistant(tokens(10, 20, 30, std::nullopt), 0.1));
    const auto u = usage();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->input, 20);
    EXPECT_EQ(u->cacheWrite5m, 40);
    EXPECT_EQ(u->context, 0);
    EXPECT_EQ(u->contextLimit, 1'000'000);
}

TEST_F(OpenCodeUsageTest, HugeCountsStopAtTheTopOfTheRange)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    // Whole numbers past the 64-bit range once failed the whole sum, and the
    // session lost its usage.
    const std::string huge = R"({"tokens":{"input":9223372036854775807,"output":1e20,"reasoning":9223372036854775807,)"
                             R"("cache":{"read":9223372036854775807,"write":9223372036854775807}},"cost":1})";
    message("p", 1, "assistant", today + 1, huge);
    message("p", 2, "assistant", today + 2, huge);
    const auto u = usage();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->input, most);
    EXPECT_EQ(u->output, most);
    EXPECT_EQ(u->cacheRead, most);
    EXPECT_EQ(u->cacheWrite5m, most);
    EXPECT_EQ(u->totalTokens(), most);
    EXPECT_EQ(u->cost, 2.0);
    EXPECT_EQ(u->context, most);
}

} // namespace
} // namespace qv
