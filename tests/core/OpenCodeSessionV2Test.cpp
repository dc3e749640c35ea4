#include "core/model/JsonFields.h"
#include "tests/core/OpenCodeFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

using json::Json;
using test::OpenCodeTestDatabase;

// Sessions of the newer schema: each message holds its items in its JSON data.
class OpenCodeSessionV2Test : public test::OpenCodeFixture {
protected:
    struct Message {
        std::string type;
        double at;
        Json data;
    };

    static Json tool(const std::string& name, const Json& input, const std::string& status = "running")
    {
        return {{"type", "tool"}, {"name", name}, {"state", {{"status", status}, {"input", input}}}};
    }
    static Json reply(const std::string& text) { return {{"type", "text"}, {"text", text}}; }
    static Json completed() { return {{"created", 1}, {"completed", 2}}; }

    // One session "s" with the messages, oldest first, in a database of its own.
    std::optional<AgentSession> build(const std::vector<Message>& messages, OpenCodeTestDatabase::Session row = {})
    {
        test::TempDir dir;
        OpenCodeTestDatabase database(dir / "opencode.db", OpenCodeTestDatabase::v2);
        row.id = "s";
        row.created = row.created ? row.created : now - 3600;
        row.updated = row.updated ? row.updated : now - 500;
        database.sessionV2(row);
        double seq = 0;
        for (const auto& m : messages)
            database.messageV2("s", ++seq, m.type, m.at, m.data.is_string() ? m.data.get<std::string>() : m.data.dump());
        OpenCodeReader fresh(dir / "opencode.db", clock);
        const auto sessions = fresh.scan();
        if (sessions.empty())
            return std::nullopt;
        return sessions.front();
    }
};

TEST_F(OpenCodeSessionV2Test, StatusRules)
{
    const Message prompt{"user", now - 120, {{"text", "go"}}};
    const Json question = {{"questions", {{{"question", "Deploy to production now?"}}}}};
    const struct {
        const char* name;
        std::vector<Message> messages;
        double busy;
        double idle;
        AgentStatus status;
        std::string attention;
    } cases[] = {
        {"finished turn", {prompt, {"assistant", now - 60, {{"finish", "stop"}, {"time", completed()}}}}, 0, 0, AgentStatus::done, ""},
        {"asked for tools, then went idle",
         {prompt, {"assistant", now - 60, {{"finish", "tool-calls"}, {"time", completed()}}}}, now - 100, now - 50, AgentStatus::done, ""},
        {"idle at the same time as busy", {prompt, {"assistant", now - 60, {{"finish", "tool-calls"}}}}, now - 50, now - 50, AgentStatus::done, ""},
        {"busy again since", {prompt, {"assistant", now - 60, {{"finish", "tool-calls"}, {"time", completed()}}}}, now - 50, now - 100, AgentStatus::working, ""},
        {"failed without a finish", {prompt, {"assistant", now - 60, {{"error", {{"name", "APIError"}}}, {"time", completed()}}}}, 0, 0, AgentStatus::done, ""},
        {"failure not yet complete", {prompt, {"assistant", now - 60, {{"error", "x"}}}}, 0, 0, AgentStatus::working, ""},
        {"finish without completion", {prompt, {"assistant", now - 60, {{"finish", "stop"}}}}, 0, 0, AgentStatus::working, ""},
        {"unanswered question", {prompt, {"assistant", now - 60, {{"content", {tool("question", question)}}}}}, 0, 0, AgentStatus::waiting, "Deploy to production now?"},
        {"question without its text", {prompt, {"assistant", now - 60, {{"content", {tool("question", {{"questions", Json::array()}})}}}}}, 0, 0, AgentStatus::waiting, "Has a question for you"},
        {"answered question", {prompt, {"assistant", now - 60, {{"content", {tool("question", question, "completed")}}}}}, 0, 0, AgentStatus::working, ""},
        {"question of an earlier turn",
         {{"user", now - 300, {{"text", "first"}}}, {"assistant", now - 250, {{"content", {tool("question", question)}}}}, prompt,
          {"assistant", now - 60, Json::object()}}, 0, 0, AgentStatus::working, ""},
        {"notice after a finished turn",
         {prompt, {"assistant", now - 60, {{"finish", "stop"}, {"time", completed()}}},
          {"user", now - 30, {{"metadata", {{"notice", "Context compacted"}}}}}}, 0, 0, AgentStatus::working, ""},
        {"quiet for 900 s", {{"user", now - 900, {{"text", "go"}}}}, 0, 0, AgentStatus::working, ""},
        {"quiet for 901 s", {{"user", now - 901, {{"text", "go"}}}}, 0, 0, AgentStatus::idle, ""},
    };
    for (const auto& c : cases) {
        const auto s = build(c.messages, {.updated = now - 1000, .busy = c.busy, .idle = c.idle});
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->status, c.status) << c.name;
        EXPECT_EQ(s->attention, c.attention) << c.name;
        EXPECT_EQ(s->attentionCertain, c.status == AgentStatus::waiting) << c.name;
        EXPECT_EQ(s->updatedAt, c.messages.back().at) << c.name;
        EXPECT_EQ(s->endedAt, c.status == AgentStatus::done ? std::optional(s->updatedAt) : std::nullopt) << c.name;
        // A working session shows its tool; the other statuses their own symbol.
        const std::map<AgentStatus, std::string> symbols = {
            {AgentStatus::done, "checkmark"}, {AgentStatus::waiting, "hand.raised"}, {AgentStatus::idle, "sparkle"}};
        if (const auto symbol = symbols.find(c.status); symbol != symbols.end()) {
            EXPECT_EQ(s->actionSymbol, symbol->second) << c.name;
        }
    }
}

TEST_F(OpenCodeSessionV2Test, SessionWithoutMessagesIsLeftOut)
{
    EXPECT_FALSE(build({}).has_value());
    EXPECT_FALSE(build({{"system", now - 10, {{"text", "not a conversation message"}}}}).has_value());
}

TEST_F(OpenCodeSessionV2Test, NewestPromptStartsTheTurnAndNamesAnUntitledSession)
{
    const auto s = build(
        {
            {"user", now - 300, {{"text", "Old prompt"}}},
            {"assistant", now - 250, {{"content", {tool("edit", {{"filePath", "/work/app/old.txt"}})}}}},
            {"user", now - 200, {{"text", "raw"}, {"metadata", {{"displayText", "\n  Ship the release\nwith notes"}}}}},
            {"assistant",
             now - 100,
             {{"content",
               {reply("## Working\n\nDetails follow. Then more."),
                tool("bash", {{"description", "Run the tests"}, {"command", "make test"}}),
                tool("edit", {{"filePath", "/work/app/y.txt"}, {"oldString", std::string(5000, 'o')}})}}}},
        },
        {.title = ""});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, "Ship the release");
    EXPECT_EQ(s->turnStartedAt, now - 200);
    EXPECT_EQ(s->toolCount, 2);
    EXPECT_EQ(s->files, std::vector<std::string>{"/work/app/y.txt"});
    EXPECT_EQ(s->actionVerb, "Editing");
    EXPECT_EQ(s->actionObject, "y.txt");
    EXPECT_EQ(s->narration, "Working");
    ASSERT_EQ(s->stream.size(), 3u);
    EXPECT_EQ(s->stream[1].text, "Details follow.");
    EXPECT_EQ(s->stream[1].at, now - 100);
}

TEST_F(OpenCodeSessionV2Test, ItemTimesDateTheStream)
{
    Json timed = reply("Timed reply.");
    timed["time"] = {{"created", (now - 70) * 1000}};
    const auto s = build({{"assistant", now - 80, {{"content", {reply("Untimed reply."), timed}}}}});
    ASSERT_TRUE(s);
    ASSERT_EQ(s->stream.size(), 2u);
    EXPECT_EQ(s->stream[0].text, "Untimed reply.");
    EXPECT_EQ(s->stream[0].at, now - 80);
    EXPECT_EQ(s->stream[1].at, now - 70);
}

TEST_F(OpenCodeSessionV2Test, WithoutAPromptEveryToolCounts)
{
    const auto s = build({
        {"assistant", now - 300, {{"content", {tool("read", {{"filePath", "/a/b"}})}}}},
        {"assistant", now - 200, {{"content", {tool("write", {{"filePath", "/a/c"}}), tool("todowrite", Json::object())}}}},
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->toolCount, 3);
    EXPECT_EQ(s->turnStartedAt, s->startedAt);
    EXPECT_EQ(s->actionVerb, "Writing");
    EXPECT_EQ(s->files, std::vector<std::string>{"/a/c"});
}

TEST_F(OpenCodeSessionV2Test, TodosComeFromTheNewestPlanningCallOfAnyTurn)
{
    const Json older = {{"todos", {{{"content", "Old plan"}, {"status", "pending"}}}}};
    const Json newer = {{"todos", {{{"content", "Write it"}, {"status", "completed"}}, {{"content", "Test it"}, {"status", "in_progress"}}}}};
    const auto s = build({
        {"assistant", now - 400, {{"content", {tool("todowrite", older, "completed")}}}},
        {"assistant", now - 300, {{"content", {tool("todowrite", newer, "completed")}}}},
        {"user", now - 200, {{"text", "carry on"}}},
        {"assistant", now - 100, {{"content", {tool("bash", {{"command", "make"}})}}}},
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->todos, (std::vector<AgentTodo>{{"Write it", "completed"}, {"Test it", "in_progress"}}));
    EXPECT_EQ(s->currentTodo(), "Test it");
    EXPECT_EQ(s->actionVerb, "Running");
    EXPECT_EQ(s->actionObject, "make");
}

TEST_F(OpenCodeSessionV2Test, MalformedMessagesAndItemsAreSkippedOneByOne)
{
    const auto s = build({
        {"user", now - 300, {{"text", "go"}}},
        {"assistant",
         now - 200,
         {{"content",
           {"a bare string", 42, Json::array(), tool("bash", "ls -la"), reply("Still here."),
            {{"type", "tool"}, {"name", "grep"}, {"state", {{"status", "running"}, {"input", {{"pattern", "x"}}}}}}}}}},
        {"assistant", now - 100, "{\"content\": [oops"},
        {"assistant", now - 90, {{"content", "not a list"}}},
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, AgentStatus::working);
    EXPECT_EQ(s->toolCount, 2);
    EXPECT_EQ(s->actionVerb, "Searching");
    ASSERT_EQ(s->stream.size(), 1u);
    EXPECT_EQ(s->stream[0].text, "Still here.");
    EXPECT_EQ(s->updatedAt, now - 90);
}

} // namespace
} // namespace qv
