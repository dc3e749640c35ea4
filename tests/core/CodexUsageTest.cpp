#include "core/readers/CodexUsage.h"

#include "core/sys/Files.h"
#include "tests/core/CodexLogLines.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::codex {
namespace {

using namespace qv::test::codexlog;

constexpr double today = 1'773'100'800; // 2026-03-10T00:00:00Z
constexpr double noon = today + 12 * 3600;
constexpr double yesterday = today - 3600;

std::string usageRecord(double at, std::string_view responseID, std::string_view usage)
{
    const std::string id = responseID.empty() ? "" : fmt::format(R"("response_id":"{}",)", responseID);
    return line("token_usage_record", at, fmt::format(R"({{{}"usage":{}}})", id, usage));
}

std::string countEvent(double at, int64_t runningTotal, std::string_view last)
{
    return event(at, fmt::format(R"({{"type":"token_count","info":{{"total_token_usage":{{"total_tokens":{}}},)"
                                 R"("last_token_usage":{},"model_context_window":200000}}}})",
                                 runningTotal, last));
}

std::optional<TokenUsage> usageOf(const std::vector<std::string>& lines)
{
    const JsonLines tail = JsonLines::of(joined(lines));
    simdjson::dom::parser parser;
    return usageToday(tail, today, parser);
}

TEST(CodexUsage, SumsTodaysUsageRecordsAndPreferThemToCountEvents)
{
    const auto usage = usageOf({
        usageRecord(yesterday, "r0", R"({"input_tokens":999,"output_tokens":999})"),
        usageRecord(noon, "r1", R"({"input_tokens":1000,"cached_input_tokens":600,"cache_write_input_tokens":50,"output_tokens":70})"),
        countEvent(noon + 1, 1070, R"({"input_tokens":1000,"output_tokens":70})"),
        usageRecord(noon + 2, "r1", R"({"input_tokens":1200,"cached_input_tokens":600,"output_tokens":80})"),
        usageRecord(noon + 3, "", R"({"input_tokens":10,"output_tokens":1})"),
        usageRecord(noon + 4, "", R"({"input_tokens":10,"output_tokens":1})"),
        event(noon + 5, R"({"type":"task_started","model_context_window":272000})"),
    });
    ASSERT_TRUE(usage);
    // r1 once (the later record replaces the earlier), the two records without an id both.
    EXPECT_EQ(usage->input, 600 + 10 + 10);
    EXPECT_EQ(usage->cacheRead, 600);
    EXPECT_EQ(usage->cacheWrite5m, 0);
    EXPECT_EQ(usage->output, 80 + 1 + 1);
    EXPECT_EQ(usage->cacheWrite1h, 0);
    EXPECT_EQ(usage->unpricedTokens, 620 + 600 + 82);
    EXPECT_FALSE(usage->cost);
    EXPECT_FALSE(usage->costEstimated);
    EXPECT_EQ(usage->context, 10);
    EXPECT_EQ(usage->contextLimit, 272000);
}

TEST(CodexUsage, CountEventsCountOncePerRunningTotal)
{
    const auto usage = usageOf({
        countEvent(noon, 1100, R"({"input_tokens":1000,"cached_input_tokens":400,"output_tokens":100})"),
        countEvent(noon + 1, 1100, R"({"input_tokens":1000,"cached_input_tokens":400,"output_tokens":100})"),
        countEvent(noon + 2, 2300, R"({"input_tokens":1100,"cached_input_tokens":1500,"cache_write_input_tokens":30,"output_tokens":100.9})"),
    });
    ASSERT_TRUE(usage);
    // Cached tokens beyond the prompt add nothing to input; fractions are cut.
    EXPECT_EQ(usage->input, 600);
    EXPECT_EQ(usage->cacheRead, 1900);
    EXPECT_EQ(usage->cacheWrite5m, 30);
    EXPECT_EQ(usage->output, 200);
    EXPECT_EQ(usage->context, 1100);
    EXPECT_EQ(usage->contextLimit, 200000);
}

// A session that ran over midnight (UTC) and through a compaction. Codex
// repeated yesterday's last running total just after midnight, and repeated a
// running total with a zeroed last usage around the compaction; its last event
// reports the running total of the four real requests.
TEST(CodexUsage, RepeatedRunningTotalsAreNoRequests)
{
    const JsonLines tail = JsonLines::of(readWholeFile(
        std::string(QV_FIXTURES) + "/codex/rollout-2026-03-10T23-40-00-0199b7c0-5e1a-7d42-9c3e-2f8a6b4d1e90.jsonl"));
    simdjson::dom::parser parser;
    const struct {
        const char* day;
        double startOfToday;
        int64_t input, cacheRead, output;
    } cases[] = {
        // All four requests: their sums are the last running total.
        {"the day it began", today, 37500 - 28000, 28000, 1500},
        // Only the two requests after midnight: 39000 - 22800 tokens.
        {"the day after", today + 86400, 2000 + 2500, 11000, 400 + 300},
    };
    for (const auto& c : cases) {
        const auto usage = usageToday(tail, c.startOfToday, parser);
        ASSERT_TRUE(usage) << c.day;
        EXPECT_EQ(usage->input, c.input) << c.day;
        EXPECT_EQ(usage->cacheRead, c.cacheRead) << c.day;
        EXPECT_EQ(usage->cacheWrite5m, 0) << c.day;
        EXPECT_EQ(usage->output, c.output) << c.day;
        EXPECT_EQ(usage->context, 2500) << c.day;
        EXPECT_EQ(usage->contextLimit, 258400) << c.day;
    }
}

TEST(CodexUsage, ARepeatedTotalKeepsTheContextOfTheRealRequest)
{
    const auto usage = usageOf({
        countEvent(noon, 1100, R"({"input_tokens":1000,"output_tokens":100})"),
        countEvent(noon + 1, 1100, R"({"input_tokens":0,"output_tokens":0})"),
    });
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->input, 1000);
    EXPECT_EQ(usage->output, 100);
    EXPECT_EQ(usage->context, 1000);
}

TEST(CodexUsage, YesterdaysUsageKeepsOnlyTheContext)
{
    const auto usage = usageOf({
        usageRecord(yesterday, "r1", R"({"input_tokens":5000,"output_tokens":10})"),
        event(yesterday + 1, R"({"type":"task_started","model_context_window":128000})"),
        // The payload's own key decides even when null: the info's window is not consulted.
        event(yesterday + 2, R"({"type":"token_count","model_context_window":null,"info":{"model_context_window":1}})"),
        // No time, or one that does not parse: never today's, but still the newest usage.
        R"({"type":"token_usage_record","payload":{"usage":{"input_tokens":6000}}})",
        R"({"timestamp":"2026-03-10T12:00:00Z","type":"token_usage_record","payload":{"usage":{"input_tokens":7000}}})",
    });
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->totalTokens(), 0);
    EXPECT_EQ(usage->unpricedTokens, 0);
    EXPECT_EQ(usage->context, 7000);
    EXPECT_EQ(usage->contextLimit, 128000);
}

TEST(CodexUsage, NothingWithoutAnyUsage)
{
    EXPECT_FALSE(usageOf({}));
    EXPECT_FALSE(usageOf({event(noon, R"({"type":"task_started","model_context_window":272000})")}));
    // The mark inside a message passes the byte filter, but the line is neither a
    // usage record nor, having the record mark, looked at as a count event.
    EXPECT_FALSE(usageOf({assistant(noon, "token_usage_record")}));
    EXPECT_FALSE(usageOf({event(noon, R"({"type":"token_count","note":"token_usage_record",)"
                                      R"("info":{"last_token_usage":{"input_tokens":5}}})")}));
    EXPECT_FALSE(usageOf({"{\"token_count\": not json"}));
}

TEST(CodexUsage, LinesOf200000BytesOrMoreAreSkipped)
{
    const std::string record = usageRecord(noon, "r1", R"({"input_tokens":100,"output_tokens":1})");
    const auto padded = [&](size_t size) {
        std::string longer = record;
        longer.insert(longer.size() - 1, std::string(size - record.size(), ' '));
        return longer;
    };
    EXPECT_FALSE(usageOf({padded(200'000)}));
    const auto kept = usageOf({padded(199'999)});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->input, 100);
}

TEST(CodexUsage, HugeCountsStopAtTheTopOfTheRange)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    const auto usage = usageOf({
        usageRecord(noon, "r1", R"({"input_tokens":9223372036854775807,"output_tokens":1e20,"cached_input_tokens":-1e20})"),
        usageRecord(noon + 1, "r2", R"({"input_tokens":1e20,"cached_input_tokens":5,"cache_write_input_tokens":1e20})"),
        usageRecord(noon + 2, "r3", R"({"input_tokens":10,"output_tokens":9223372036854775807})"),
    });
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->input, most);
    EXPECT_EQ(usage->output, most);
    EXPECT_EQ(usage->cacheWrite5m, most);
    EXPECT_EQ(usage->totalTokens(), most);
    EXPECT_EQ(usage->unpricedTokens, most);
}

} // namespace
} // namespace qv::codex
