#include "core/model/AgentSession.h"
#include "core/model/JsonFields.h"
#include "core/model/ModelJson.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

AgentSession sessionWithTodos(std::vector<std::string> statuses)
{
    AgentSession session;
    session.id = "s";
    for (size_t i = 0; i < statuses.size(); ++i)
        session.todos.push_back(AgentTodo{"todo " + std::to_string(i), statuses[i]});
    return session;
}

TEST(SessionModel, DerivedValuesFollowTheTodoList)
{
    const AgentSession none = sessionWithTodos({});
    EXPECT_FALSE(none.progress());
    EXPECT_FALSE(none.todoLabel());
    EXPECT_FALSE(none.currentTodo());

    const AgentSession open = sessionWithTodos({"pending", "in_progress", "pending"});
    EXPECT_EQ(open.progress(), 0.0);
    EXPECT_EQ(open.todoLabel(), "0 of 3");

    // Only the exact lower-case words count.
    const AgentSession mixed = sessionWithTodos({"completed", "Completed", "in_progress", "completed", "in_progress"});
    EXPECT_DOUBLE_EQ(*mixed.progress(), 2.0 / 5.0);
    EXPECT_EQ(mixed.todoLabel(), "2 of 5");
    EXPECT_EQ(mixed.currentTodo(), "todo 2");
}

TEST(SessionModel, IdentifiersAreTheSameForEqualValues)
{
    EXPECT_EQ((AgentStep{"Ran tests", "checkmark", 12}.id()), "12.0-Ran tests");
    EXPECT_EQ((AgentStep{"x", "", -0.0}.id()), (AgentStep{"x", "", 0.0}.id()));
    EXPECT_EQ((StreamLine{"a", 12.25, 3}.id()), "12.25-3");
    EXPECT_NE((StreamLine{"a", 12.25, 0}.id()), (StreamLine{"a", 12.25, 1}.id()));
    // Large times never turn into exponent form.
    EXPECT_EQ((StreamLine{"a", 1700000000.0, 0}.id()), "1700000000.0-0");
    EXPECT_EQ((StreamLine{"a", 1700000000.125, 2}.id()), "1700000000.125-2");
    EXPECT_EQ((AgentStep{"b", "", 0.1}.id()), "0.1-b");
}

TEST(SessionModel, StatusWordsAreExact)
{
    for (auto status : {AgentStatus::working, AgentStatus::waiting, AgentStatus::paused, AgentStatus::done, AgentStatus::idle})
        EXPECT_EQ(statusFromWord(statusWord(status)), status);
    EXPECT_FALSE(statusFromWord("Working"));
    EXPECT_FALSE(statusFromWord(""));
    EXPECT_TRUE(isLive(AgentStatus::paused));
    EXPECT_FALSE(isLive(AgentStatus::done));
}

TEST(SessionModel, EqualityAndHashCoverEveryField)
{
    AgentSession a;
    a.id = "a";
    a.usage = TokenUsage{};
    AgentSession b = a;
    EXPECT_EQ(a, b);

    b.attentionCertain = true;
    EXPECT_NE(a, b);

    b = a;
    b.usage->cacheWrite1h = 1;
    EXPECT_NE(a, b);

    // -0.0 and 0.0 are one value: equal, and hashed alike.
    a.endedAt = 0.0;
    b = a;
    b.endedAt = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));

    b.endedAt.reset();
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
}

TEST(SessionModel, JsonLeavesOutOnlyTheAbsentOptionals)
{
    AgentSession session;
    session.id = "s1";
    session.status = AgentStatus::waiting;
    json::Json encoded = toJson(session);
    EXPECT_EQ(encoded.size(), 21u);
    EXPECT_EQ(encoded["pendingBashText"], "");
    EXPECT_EQ(encoded["attentionCertain"], false);
    EXPECT_EQ(encoded["status"], "waiting");
    EXPECT_FALSE(encoded.contains("endedAt"));

    session.endedAt = 5;
    session.pendingBashSince = 4;
    session.usage = TokenUsage{};
    encoded = toJson(session);
    EXPECT_EQ(encoded.size(), 24u);
    EXPECT_EQ(encoded["usage"].size(), 9u); // no cost
}

TEST(SessionModel, SmallRecordsDecodeStrictly)
{
    using json::Json;
    EXPECT_EQ(decodeTodo(Json{{"title", "t"}, {"status", "pending"}, {"extra", 1}}), (AgentTodo{"t", "pending"}));
    EXPECT_FALSE(decodeTodo(Json{{"title", "t"}}));
    EXPECT_FALSE(decodeStep(Json{{"text", "t"}, {"symbol", "s"}, {"at", "12"}}));
    EXPECT_EQ(decodeStep(Json{{"text", "t"}, {"symbol", "s"}, {"at", 12}}), (AgentStep{"t", "s", 12}));
    EXPECT_FALSE(decodeStreamLine(Json{{"text", "t"}, {"at", 1.5}, {"index", 1.5}}));
    EXPECT_EQ(decodeStreamLine(Json{{"text", "t"}, {"at", 1.5}, {"index", 2}}), (StreamLine{"t", 1.5, 2}));
    // A whole-number float is still an integer index.
    EXPECT_EQ(decodeStreamLine(json::parse(R"({"text":"t","at":1,"index":2.0})").value()), (StreamLine{"t", 1, 2}));
}

TEST(SessionModel, SessionSurvivesAJsonRoundTrip)
{
    AgentSession session;
    session.id = "s";
    session.files = {"/a", "/b"};
    session.todos = {{"one", "completed"}};
    session.steps = {{"Ran", "terminal", 1.5}};
    session.stream = {{"line", 2.5, 1}};
    session.usage = TokenUsage{1, 2, 3, 4, 5, 0.25, true, 6, 7, 8};
    const json::Json encoded = toJson(session);
    EXPECT_EQ(decodeTokenUsage(encoded["usage"]), session.usage);
    EXPECT_EQ(decodeStep(encoded["steps"][0]), session.steps[0]);
}

std::string arrays(size_t levels, std::string_view inside = "")
{
    return std::string(levels, '[') + std::string(inside) + std::string(levels, ']');
}

std::string objects(size_t levels)
{
    std::string text;
    for (size_t i = 1; i < levels; ++i)
        text += R"({"{":)";
    return text + "{}" + std::string(levels - 1, '}');
}

// The limit is checked on the bytes before any value is built, so that no
// copy or serialisation of a deep value can overflow the stack.
TEST(JsonParse, NestingDeeperThanTheLimitIsNotJson)
{
    const std::string brackets(1000, '[');
    const struct {
        const char* name;
        std::string bytes;
        bool parses;
    } cases[] = {
        {"arrays at the limit", arrays(json::maxNestingDepth), true},
        {"arrays one past it", arrays(json::maxNestingDepth + 1), false},
        {"objects at the limit, a brace in every key", objects(json::maxNestingDepth), true},
        {"objects one past it", objects(json::maxNestingDepth + 1), false},
        {"a state file's worth of depth", arrays(48'000), false},
        {"brackets inside a string", R"([")" + brackets + R"("])", true},
        {"brackets after an escaped quote", R"(["\")" + brackets + R"("])", true},
        {"an escaped backslash ends no string", arrays(json::maxNestingDepth, R"("\\")"), true},
        {"depth after a string that ends in a backslash", R"(["\\",)" + arrays(json::maxNestingDepth) + "]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::parse(c.bytes).has_value(), c.parses) << c.name;
}

} // namespace
} // namespace qv
