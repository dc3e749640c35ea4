#include "core/model/ClaudePricing.h"
#include "core/model/JsonFields.h"
#include "core/readers/OpenCodeReader.h"
#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/OpenCodeSessions.h"
#include "tests/core/OpenCodeTestDatabase.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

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


// OpenCode's older schema keeps the same counts and cost in each assistant
// message's data, as OpenCode 1.19 writes it: the role in the data, the model
// under "modelID", no sequence number.
struct Message {
    std::string session;
    std::string role;
    double at; // seconds after the start of today
    Json data; // without the role
};

Json olderAssistant(const Json& counts, std::optional<double> cost, const std::string& model)
{
    Json data = {{"role", "assistant"}, {"parentID", "msg_user"}, {"mode", "build"},
                 {"path", {{"cwd", "/work/app"}, {"root", "/"}}},
                 {"tokens", counts}, {"modelID", model}, {"providerID", "anthropic"}, {"finish", "stop"}};
    if (cost)
        data["cost"] = *cost;
    return data;
}

// What the usage of session "p" must be, counted here row by row: today's
// counts of it and its child, the prompt size of its own newest message that
// has token counts (0 when one of the three is missing).
TokenUsage countedByHand(const std::vector<Message>& messages, const std::set<std::string>& family,
                         const std::function<std::optional<int64_t>(const Json&)>& contextOf,
                         const std::function<std::string(const Json&)>& modelOf)
{
    TokenUsage usage;
    int counted = 0;
    double cost = 0;
    const Message* newest = nullptr;
    const auto number = [](const Json& data, const char* pointer) {
        const Json::json_pointer at(pointer);
        return data.contains(at) ? data.at(at).get<int64_t>() : 0;
    };
    for (const Message& m : messages) {
        if (m.role != "assistant")
            continue;
        if (m.session == "p" && m.data.contains(Json::json_pointer("/tokens/input")) && (!newest || m.at >= newest->at))
            newest = &m;
        if (!family.contains(m.session) || m.at < 0)
            continue;
        ++counted;
        usage.input += number(m.data, "/tokens/input");
        usage.output += number(m.data, "/tokens/output") + number(m.data, "/tokens/reasoning");
        usage.cacheRead += number(m.data, "/tokens/cache/read");
        usage.cacheWrite5m += number(m.data, "/tokens/cache/write");
        cost += m.data.value("cost", 0.0);
    }
    if (counted > 0)
        usage.cost = cost;
    if (newest) {
        usage.context = contextOf(newest->data).value_or(0);
        if (const auto entry = ClaudePricing::entry(modelOf(newest->data)))
            usage.contextLimit = entry->contextWindow;
    }
    return usage;
}

std::optional<int64_t> promptSize(const Json& data)
{
    const Json* counts = json::member(data, "tokens");
    const Json* cache = counts ? json::member(*counts, "cache") : nullptr;
    if (!counts || !cache || !counts->contains("input") || !cache->contains("read") || !cache->contains("write"))
        return std::nullopt;
    return counts->at("input").get<int64_t>() + cache->at("read").get<int64_t>() + cache->at("write").get<int64_t>();
}

TEST(OpenCodeOlderSchemaUsage, CountsTodaysAssistantMessagesAsTheNewerSchemaDoes)
{
    const test::ManualClock clock(1'700'000'000, -7 * 3600);
    const double today = clock.startOfLocalDay(clock.now());
    const std::vector<Message> messages = {
        {"p", "assistant", -30, olderAssistant(tokens(4000, 900, 0, 0), 2.5, "claude-opus-4-6")},
        {"p", "user", 10, {{"model", {{"providerID", "anthropic"}, {"modelID", "claude-opus-4-6"}}}}},
        {"p", "assistant", 20, olderAssistant(tokens(1202, 55, 300, 0, 7), 0.004626, "claude-opus-4-6")},
        {"p", "assistant", 40, olderAssistant(tokens(1203, 56, 300, 12, 7), 0.004644, "claude-opus-4-6")},
        {"p", "assistant", 50, olderAssistant(tokens(15, 1, 20, 0), std::nullopt, "claude-haiku-4-5")},
        {"p", "assistant", 55, olderAssistant(Json::object(), std::nullopt, "claude-opus-4-6")}, // still streaming
        {"c", "assistant", 60, olderAssistant(tokens(77, 8, 0, 0), 0.0002, "claude-opus-4-6")},
        {"other", "assistant", 60, olderAssistant(tokens(9999, 0, 0, 0), 1, "claude-opus-4-6")},
    };

    test::TempDir dir;
    const std::string path = dir / "opencode.db";
    {
        OpenCodeTestDatabase db(path, OpenCodeTestDatabase::both, false);
        for (const char* id : {"p", "other"}) {
            db.sessionV1({.id = id, .updated = today + 100});
            db.sessionV2({.id = id, .updated = today + 100});
        }
        db.sessionV1({.id = "c", .updated = today + 100, .parent = "p"});
        db.sessionV2({.id = "c", .updated = today + 100, .parent = "p"});
        int seq = 0;
        for (const Message& m : messages) {
            Json older = m.data;
            older["role"] = m.role;
            older["time"] = {{"created", std::round((today + m.at) * 1000)}};
            db.messageV1(m.session, fmt::format("msg_{:03}", ++seq), today + m.at, older.dump());
            Json newer = m.data;
            if (newer.contains("modelID"))
                newer["model"] = {{"id", newer["modelID"]}};
            db.messageV2(m.session, seq, m.role, today + m.at, newer.dump());
        }
        db.messageV1("p", "msg_broken", today + 70, "{\"role\": \"assistant\", \"tokens\": oops");
    }

    OpenCodeDatabase database(path);
    const auto older = OpenCode::usageV1(database, "p", today);
    ASSERT_TRUE(older);
    const TokenUsage expected = countedByHand(messages, {"p", "c"}, promptSize, [](const Json& data) {
        return data.value("modelID", "");
    });
    EXPECT_EQ(*older, expected);
    EXPECT_EQ(older->input, 1202 + 1203 + 77 + 15);
    EXPECT_EQ(older->context, 15 + 20); // its own newest with counts, not the child's
    EXPECT_EQ(older->contextLimit, 200'000);
    EXPECT_EQ(OpenCode::usageV2(database, "p", today), expected);
    EXPECT_FALSE(OpenCode::usageV1(database, "nobody", today));
}

// Today's usage comes with the session the reader lists, once its database
// holds what the older schema's messages record.
TEST(OpenCodeOlderSchemaUsage, TheReaderCarriesItOnTheSession)
{
    const test::ManualClock clock;
    const double today = clock.startOfLocalDay(clock.now());
    test::TempDir home;
    const std::string path = OpenCodeReader::defaultPath(home.path());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    OpenCodeTestDatabase db(path, OpenCodeTestDatabase::v1);
    db.sessionV1({.id = "s", .updated = clock.now() - 60});
    db.messageV1("s", "m1", clock.now() - 120, R"({"role": "user"})");
    db.messageV1("s", "m2", clock.now() - 100,
                 olderAssistant(tokens(1000, 200, 50, 0), 0.5, "claude-sonnet-4-6").dump());
    db.messageV1("s", "m3", today - 60, olderAssistant(tokens(99, 99, 99, 99), 9, "claude-sonnet-4-6").dump());

    OpenCodeReader reader(path, clock);
    const auto sessions = reader.scan();
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].usage);
    EXPECT_EQ(sessions[0].usage->totalTokens(), 1250);
    EXPECT_EQ(sessions[0].usage->cost, 0.5);
    EXPECT_EQ(sessions[0].usage->context, 1050);
}

} // namespace
} // namespace qv
