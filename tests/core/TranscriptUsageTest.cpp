#include "tests/core/TranscriptTesting.h"

#include "core/readers/LineDecoder.h"
#include "core/readers/MessageUsages.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using namespace test;
using transcript::LineDecoder;
using transcript::MessageUsage;
using transcript::MessageUsages;
using transcript::NotedUsage;

constexpr double readAt = 5000; // stands in for a missing time stamp

Json usageLine(Json usage, Json extra = Json::object())
{
    Json r = assistantSays({textBlock("hi")}, 0);
    r["message"]["id"] = "msg_1";
    r["message"]["usage"] = std::move(usage);
    r["uuid"] = "uuid-1";
    r.update(extra);
    return r;
}

std::optional<NotedUsage> noted(const Json& line)
{
    LineDecoder decoder;
    return decoder.usage(line.dump(), readAt);
}

TEST(TranscriptUsage, ReadsTheCountsOfAnAssistantLine)
{
    const auto split = noted(usageLine({{"input_tokens", 10},
                                        {"output_tokens", 20},
                                        {"cache_read_input_tokens", 30},
                                        {"cache_creation_input_tokens", 1000},
                                        {"cache_creation", {{"ephemeral_1h_input_tokens", 1000}}}}));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->key, "msg_1");
    EXPECT_EQ(split->usage, (MessageUsage{fixtureMorning, "claude-opus-4-6", 10, 20, 30, 0, 1000}));

    const auto unsplit = noted(usageLine({{"cache_creation_input_tokens", 1000}, {"output_tokens", 2.9}}));
    EXPECT_EQ(unsplit->usage, (MessageUsage{fixtureMorning, "claude-opus-4-6", 0, 2, 0, 1000, 0}));

    const auto odd = noted(usageLine({{"input_tokens", "12"}, {"cache_creation", 5}, {"cache_creation_input_tokens", 7}}));
    EXPECT_EQ(odd->usage, (MessageUsage{fixtureMorning, "claude-opus-4-6", 0, 0, 0, 7, 0}));
}

TEST(TranscriptUsage, KeysAndTimes)
{
    Json noId = usageLine({{"input_tokens", 1}});
    noId["message"].erase("id");
    EXPECT_EQ(noted(noId)->key, "uuid-1");
    noId.erase("uuid");
    EXPECT_FALSE(noted(noId)->key);
    Json noTime = usageLine({{"input_tokens", 1}});
    noTime.erase("timestamp");
    EXPECT_EQ(noted(noTime)->usage.at, readAt);
    noTime["timestamp"] = "yesterday";
    EXPECT_EQ(noted(noTime)->usage.at, readAt);
    Json noModel = usageLine({{"input_tokens", 1}});
    noModel["message"]["model"] = 4;
    EXPECT_EQ(noted(noModel)->usage.model, "");
}

TEST(TranscriptUsage, LinesThatCarryNoUsage)
{
    Json side = usageLine({{"input_tokens", 1}});
    side["isSidechain"] = true;
    Json user = usageLine({{"input_tokens", 1}});
    user["type"] = "user";
    Json noUsage = usageLine(nullptr);
    noUsage["message"].erase("usage");
    for (const Json& line : {side, user, noUsage, usageLine("lots"), usageLine(Json::array())})
        EXPECT_FALSE(noted(line)) << line.dump();
    LineDecoder decoder;
    EXPECT_FALSE(decoder.usage("{\"type\":\"assistant\",\"usage\":{", readAt));
    // The byte tests come first: no pattern, no parse.
    EXPECT_TRUE(transcript::mayCarryUsage(usageLine({{"input_tokens", 1}}).dump()));
    EXPECT_FALSE(transcript::mayCarryUsage(R"({"type": "assistant", "message": {"usage": {}}})"));
    EXPECT_FALSE(transcript::mayCarryUsage(R"({"type":"user","message":{"usage":{}}})"));
    const std::string longLine = usageLine({{"input_tokens", 1}, {"pad", std::string(2'000'000, 'x')}}).dump();
    EXPECT_FALSE(transcript::mayCarryUsage(longLine));
}

MessageUsage message(double at, std::string model, int64_t input, int64_t output = 0, int64_t cacheRead = 0,
                     int64_t write5m = 0, int64_t write1h = 0)
{
    return MessageUsage{at, std::move(model), input, output, cacheRead, write5m, write1h};
}

TEST(TranscriptUsage, PricesTodaysMessages)
{
    constexpr double today = 86400 * 20000;
    const struct {
        const char* name;
        MessageUsage usage;
        double cost;
    } cases[] = {
        {"input", message(today + 1, "claude-opus-4-6", 1'000'000), 5.0},
        {"5-minute cache write", message(today + 1, "claude-opus-4-6", 0, 0, 0, 1'000'000), 6.25},
        {"1-hour cache write", message(today + 1, "claude-opus-4-6", 0, 0, 0, 0, 1'000'000), 10.0},
        {"a bit of everything", message(today + 1, "Claude-Sonnet-4-6-20260101", 1000, 2000, 100'000, 4000, 8000),
         0.003 + 0.03 + 0.03 + 0.015 + 0.048},
        {"haiku 5.5 long prompt", message(today + 1, "claude-haiku-5-5", 100'001), 100'001 * 0.5 / 1e6},
        {"haiku 5.5 short prompt", message(today + 1, "claude-haiku-5-5", 100'000), 100'000 * 0.1 / 1e6},
    };
    for (const auto& c : cases) {
        MessageUsages usages;
        usages.note({"m", c.usage});
        const auto day = usages.usageToday(today);
        ASSERT_TRUE(day && day->cost) << c.name;
        EXPECT_NEAR(*day->cost, c.cost, 1e-12) << c.name;
        EXPECT_TRUE(day->costEstimated) << c.name;
        EXPECT_EQ(day->unpricedTokens, 0) << c.name;
    }
}

TEST(TranscriptUsage, UnpricedModels)
{
    constexpr double today = 86400 * 20000;
    MessageUsages onlyUnpriced;
    onlyUnpriced.note({"a", message(today + 1, "claude-sonnet-4", 100, 20)});
    onlyUnpriced.note({"b", message(today + 2, "", 5)});
    const auto unpriced = onlyUnpriced.usageToday(today);
    EXPECT_EQ(unpriced->unpricedTokens, 125);
    EXPECT_FALSE(unpriced->cost);
    EXPECT_FALSE(unpriced->costEstimated);
    EXPECT_EQ(unpriced->contextLimit, 0);

    onlyUnpriced.note({"c", message(today + 3, "claude-opus-4-6", 1'000'000)});
    const auto mixed = onlyUnpriced.usageToday(today);
    EXPECT_EQ(mixed->unpricedTokens, 125);
    EXPECT_EQ(mixed->cost, 5.0);
    EXPECT_TRUE(mixed->costEstimated);
    EXPECT_EQ(mixed->input, 1'000'105);
}

TEST(TranscriptUsage, DayBoundaries)
{
    constexpr double today = 86400 * 20000;
    MessageUsages usages;
    EXPECT_FALSE(usages.usageToday(today)); // never any usage: none at all, not zeros

    usages.note({"before yesterday", message(today - 86400 - 0.001, "claude-opus-4-6", 7)});
    usages.note({"yesterday", message(today - 86400, "claude-opus-4-6", 3)});
    usages.note({"just before midnight", message(today - 0.001, "claude-haiku-4-5", 100, 1, 2000, 30, 4)});
    const auto quiet = usages.usageToday(today);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->totalTokens(), 0);
    EXPECT_FALSE(quiet->cost);
    EXPECT_TRUE(quiet->costEstimated);
    // The newest message gives the context even when it is yesterday's.
    EXPECT_EQ(quiet->context, 100 + 2000 + 30 + 4);
    EXPECT_EQ(quiet->contextLimit, 200'000);
    EXPECT_EQ(usages.size(), 2u);

    usages.note({"midnight", message(today, "claude-opus-4-6", 1000, 10)});
    usages.note({"midnight", message(today, "claude-opus-4-6", 1000, 10)}); // the same message again
    const auto day = usages.usageToday(today);
    EXPECT_EQ(day->input, 1000);
    EXPECT_EQ(day->output, 10);
    EXPECT_EQ(day->context, 1000);
    EXPECT_EQ(day->contextLimit, 1'000'000);

    // Lines that name no message each count as one of their own.
    usages.note({std::nullopt, message(today + 5, "claude-opus-4-6", 1)});
    usages.note({std::nullopt, message(today + 5, "claude-opus-4-6", 1)});
    EXPECT_EQ(usages.usageToday(today)->input, 1002);
}

TEST(TranscriptUsage, TheWorkingFixtureByHand)
{
    TranscriptHome home(fixtureMorning + 25);
    home.put("-home-ann-src-web-app", "5d0c6f1e-login.jsonl", transcriptFixture("working.jsonl"), fixtureMorning + 20);
    const auto sessions = home.scanner.scan();
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].usage);
    const TokenUsage& usage = *sessions[0].usage;
    // msg_1 (two lines, one message) opus: 3 in, 120 out, 10000 read, 2000 + 1000 written;
    // msg_2 sonnet 4.6: 5, 300, 12000, 800 written without a split; msg_3 unpriced: 2, 50, 13000;
    // msg_4 opus: 10, 40, 14000, 500 written; the side chain's million tokens do not count.
    EXPECT_EQ(usage.input, 20);
    EXPECT_EQ(usage.output, 510);
    EXPECT_EQ(usage.cacheRead, 49'000);
    EXPECT_EQ(usage.cacheWrite5m, 3'300);
    EXPECT_EQ(usage.cacheWrite1h, 1'000);
    EXPECT_EQ(usage.unpricedTokens, 13'052);
    // 0.030515 + 0.011115 + 0.011175 dollars
    ASSERT_TRUE(usage.cost);
    EXPECT_NEAR(*usage.cost, 0.052805, 1e-12);
    EXPECT_TRUE(usage.costEstimated);
    EXPECT_EQ(usage.context, 10 + 14'000 + 500);
    EXPECT_EQ(usage.contextLimit, 1'000'000);
}

TEST(TranscriptUsage, ADayTurnsWithoutTheFileChanging)
{
    // An hour east of UTC: the local day starts at 23:00 UTC.
    constexpr double offset = 3600;
    const double localMidnight = fixtureMorning + 13 * 3600; // 2026-03-04T23:00Z
    TranscriptHome home(localMidnight - 60, offset);
    const std::string line = jsonLine(usageLine({{"input_tokens", 1000}}, {{"timestamp", internetDateTimeText(localMidnight - 120)}}));
    home.put("-p", "s.jsonl", line, localMidnight - 100);

    const auto evening = home.scanner.scan();
    ASSERT_EQ(evening.size(), 1u);
    EXPECT_EQ(evening[0].usage->input, 1000);

    home.clock.set(localMidnight + 1);
    const auto cheap = home.scanner.current();
    ASSERT_EQ(cheap->size(), 1u);
    EXPECT_EQ((*cheap)[0].usage->input, 0);
    EXPECT_EQ((*cheap)[0].usage->context, 1000);
    EXPECT_EQ(home.scanner.scan()[0].usage->input, 0);
}

TEST(TranscriptUsage, HugeCountsStopAtTheTopOfTheRange)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    constexpr double today = fixtureMorning - 3600;
    const auto huge = [](const char* key, const std::string& model) {
        Json line = usageLine({{key, 1e20}, {"output_tokens", 9223372036854775807}});
        line["message"]["model"] = model;
        return noted(line);
    };
    const auto first = huge("input_tokens", "claude-opus-4-6");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->usage.input, most);
    EXPECT_EQ(first->usage.output, most);

    MessageUsages usages;
    usages.note({"priced", first->usage});
    usages.note({"unpriced read", huge("cache_read_input_tokens", "gpt-9")->usage});
    usages.note({"unpriced input", huge("input_tokens", "gpt-9")->usage});
    const auto day = usages.usageToday(today);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->input, most);
    EXPECT_EQ(day->output, most);
    EXPECT_EQ(day->cacheRead, most);
    EXPECT_EQ(day->totalTokens(), most);
    EXPECT_EQ(day->unpricedTokens, most);
    EXPECT_EQ(day->context, most);
    ASSERT_TRUE(day->cost);
    EXPECT_GT(*day->cost, 0);
}

} // namespace
} // namespace qv
