#include "core/model/JsonFields.h"
#include "tests/core/OpenCodeFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace qv {
namespace {

using test::OpenCodeTestDatabase;

// Sessions of the older schema: messages, parts and todos in their own tables.
class OpenCodeSessionV1Test : public test::OpenCodeFixture {
protected:
    OpenCodeSessionV1Test() { database(OpenCodeTestDatabase::v1); }

    void session(double updated = now - 60, std::string title = "Fix the build", std::string directory = "/work/app")
    {
        db->sessionV1({.id = "s", .updated = updated, .created = now - 3600, .directory = directory, .title = title});
    }
    void message(const std::string& id, double at, const std::string& data) const { db->messageV1("s", id, at, data); }
    void part(const std::string& message, double at, const std::string& data) const { db->partV1("s", message, at, data); }
    void tool(const std::string& message, double at, const std::string& name, const std::string& input) const
    {
        part(message, at, R"({"type": "tool", "tool": ")" + name + R"(", "state": {"input": )" + input + "}}");
    }
    void text(double at, const std::string& words) const
    {
        part("reply", at, json::Json{{"type", "text"}, {"text", words}}.dump());
    }
};

TEST_F(OpenCodeSessionV1Test, StatusFollowsTheNewestMessageAndTheUpdateTime)
{
    const std::string completed = R"("time": {"created": 1, "completed": 2})";
    const struct {
        const char* name;
        std::vector<std::string> messages; // newest first
        double age;
        AgentStatus status;
    } cases[] = {
        {"finished turn", {R"({"role": "assistant", "finish": "stop", )" + completed + "}"}, 60, AgentStatus::done},
        {"finished long ago", {R"({"role": "assistant", "finish": "stop", )" + completed + "}"}, 1700, AgentStatus::done},
        {"completion time of any value", {R"({"role": "assistant", "finish": "stop", "time": {"completed": null}})"}, 60, AgentStatus::done},
        {"asked for tools", {R"({"role": "assistant", "finish": "tool-calls", )" + completed + "}"}, 60, AgentStatus::working},
        {"no finish", {R"({"role": "assistant", )" + completed + "}"}, 60, AgentStatus::working},
        {"finish without completion", {R"({"role": "assistant", "finish": "stop", "time": {"created": 1}})"}, 60, AgentStatus::working},
        {"newest is the prompt", {R"({"role": "user"})", R"({"role": "assistant", "finish": "stop", )" + completed + "}"}, 60, AgentStatus::working},
        {"newest does not parse", {"{not json", R"({"role": "assistant", "finish": "stop", )" + completed + "}"}, 60, AgentStatus::working},
        {"no messages, 900 s quiet", {}, 900, AgentStatus::working},
        {"no messages, 901 s quiet", {}, 901, AgentStatus::idle},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        OpenCodeTestDatabase database(dir / "opencode.db", OpenCodeTestDatabase::v1);
        database.sessionV1({.id = "s", .updated = now - c.age});
        double at = now - c.age;
        for (const auto& data : c.messages) {
            database.messageV1("s", fmt::format("m{}", at), at, data);
            at -= 1;
        }
        OpenCodeReader fresh(dir / "opencode.db", clock);
        const auto sessions = fresh.scan();
        ASSERT_EQ(sessions.size(), 1u) << c.name;
        EXPECT_EQ(sessions[0].status, c.status) << c.name;
        const std::string verb = c.status == AgentStatus::done ? "Finished" : c.status == AgentStatus::idle ? "" : "Thinking";
        EXPECT_EQ(sessions[0].actionVerb, verb) << c.name;
        EXPECT_EQ(sessions[0].actionSymbol, c.status == AgentStatus::done ? "checkmark" : "sparkle") << c.name;
        EXPECT_FALSE(sessions[0].endedAt.has_value()) << c.name;
    }
}

TEST_F(OpenCodeSessionV1Test, TurnCountsToolsAndFilesSinceTheNewestPrompt)
{
    session();
    message("m1", now - 500, R"({"role": "user"})");
    message("m2", now - 400, R"({"role": "assistant", "finish": "tool-calls"})");
    message("m3", now - 300, R"({"role": "user"})");
    message("m4", now - 200, R"({"role": "assistant"})");
    tool("m2", now - 450, "edit", R"({"filePath": "/work/app/old.txt"})");
    tool("m4", now - 250, "edit", R"({"filePath": "/work/app/x.txt"})");
    tool("m4", now - 240, "edit", R"({"filePath": "/work/app/x.txt"})");
    tool("m4", now - 235, "bash", R"({"command": "make"})");
    tool("m4", now - 230, "write", R"({"path": "/work/app/y.txt"})");
    tool("m4", now - 220, "todowrite", R"({"todos": []})");
    part("m4", now - 215, "{broken");
    part("m4", now - 214, R"({"tool": "no type"})");

    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, AgentStatus::working);
    EXPECT_EQ(s->turnStartedAt, now - 300);
    EXPECT_EQ(s->toolCount, 5);
    EXPECT_EQ(s->files, (std::vector<std::string>{"/work/app/y.txt", "/work/app/x.txt"}));
    EXPECT_EQ(s->actionVerb, "Writing");
    EXPECT_EQ(s->actionObject, "y.txt");
    EXPECT_EQ(s->actionSymbol, "square.and.pencil");
}

TEST_F(OpenCodeSessionV1Test, ToolBeforeTheTurnNamesTheActionButIsNotCounted)
{
    session();
    message("m1", now - 400, R"({"role": "assistant"})");
    message("m2", now - 100, R"({"role": "user"})");
    tool("m1", now - 150, "read", R"({"filePath": "/work/app/notes.md"})");
    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->toolCount, 0);
    EXPECT_TRUE(s->files.empty());
    EXPECT_EQ(s->actionVerb, "Reading");
    EXPECT_EQ(s->actionObject, "notes.md");
}

TEST_F(OpenCodeSessionV1Test, WithoutAPromptTheTurnIsTheWholeSession)
{
    session();
    message("m1", now - 400, R"({"role": "assistant"})");
    tool("m1", now - 390, "todowrite", R"({})");
    tool("m1", now - 380, "patch", R"({"filePath": "/a/b.c"})");
    tool("m1", now - 370, "todoread", R"({})");
    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->turnStartedAt, s->startedAt);
    EXPECT_EQ(s->startedAt, now - 3600);
    EXPECT_EQ(s->toolCount, 3);
    EXPECT_EQ(s->actionVerb, "Editing");
}

TEST_F(OpenCodeSessionV1Test, OnlyPlanningToolsLeaveTheSessionThinking)
{
    session();
    message("m1", now - 400, R"({"role": "assistant"})");
    tool("m1", now - 390, "todowrite", R"({})");
    EXPECT_EQ(scanFor("s")->actionVerb, "Thinking");
}

TEST_F(OpenCodeSessionV1Test, StreamTakesTheNewestEightRepliesAndKeepsSixteenLines)
{
    session();
    message("reply", now - 500, R"({"role": "assistant"})");
    message("prompt", now - 600, R"({"role": "user"})");
    for (int i = 0; i < 12; ++i)
        text(now - 400 + i, "First " + std::to_string(i) + ". Second " + std::to_string(i) + ". Third " + std::to_string(i) + ".");
    text(now - 100, "   \n ");
    part("prompt", now - 50, R"({"type": "text", "text": "A prompt is no reply."})");

    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->stream.size(), 16u);
    // Replies 4 to 11 give 24 lines; the last 16 start with reply 6's third line.
    EXPECT_EQ(s->stream.front().text, "Third 6.");
    EXPECT_EQ(s->stream.front().at, now - 400 + 6);
    EXPECT_EQ(s->stream.front().index, 2);
    EXPECT_EQ(s->stream.back().text, "Third 11.");
    EXPECT_EQ(s->stream.back().index, 2);
    EXPECT_TRUE(s->narration.empty());
}

TEST_F(OpenCodeSessionV1Test, TodosComeFromTheirTableInOrder)
{
    session();
    db->todo("s", "Second", "pending", 2);
    db->todo("s", std::string(80, 'x'), "completed", 1);
    db->todo("other", "Not ours", "pending", 0);
    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->todos, (std::vector<AgentTodo>{{std::string(69, 'x') + "…", "completed"}, {"Second", "pending"}}));
}

TEST_F(OpenCodeSessionV1Test, DatabaseWithoutTodoTableStillGivesTheSession)
{
    db->exec("drop table todo");
    session();
    const size_t before = test::readerLogLines("OpenCode: query failed: no such table: todo");
    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->todos.empty());
    EXPECT_EQ(test::readerLogLines("OpenCode: query failed: no such table: todo"), before + 1);
}

TEST_F(OpenCodeSessionV1Test, ProjectAndTitleFallBack)
{
    const struct {
        std::string directory;
        std::string title;
        std::string project;
        std::string shownTitle;
    } cases[] = {
        {"/work/app/", "Fix it", "app", "Fix it"},
        {"/work/app", "", "app", "OpenCode session"},
        {"", "Fix it", "opencode", "Fix it"},
        {"/", "Fix it", "/", "Fix it"},
        {"/w", std::string(61, 't'), "w", std::string(59, 't') + "…"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        OpenCodeTestDatabase database(dir / "opencode.db", OpenCodeTestDatabase::v1);
        database.sessionV1({.id = "s", .updated = now - 60, .directory = c.directory, .title = c.title});
        OpenCodeReader fresh(dir / "opencode.db", clock);
        const auto sessions = fresh.scan();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].project, c.project) << c.directory;
        EXPECT_EQ(sessions[0].cwd, c.directory);
        EXPECT_EQ(sessions[0].title, c.shownTitle);
        EXPECT_EQ(sessions[0].agent, "OpenCode");
    }
}

TEST_F(OpenCodeSessionV1Test, TextCellsEndAtTheirFirstNul)
{
    session();
    message("reply", now - 500, R"({"role": "assistant", "finish": "stop", "time": {"completed": 1}})");
    text(now - 400, "Done.");
    // What follows a NUL is no part of the cell: the title is cut there, and
    // the JSON data before it parses.
    db->exec("update session set title = title || char(0) || ' and more' where id = 's'");
    db->exec("update message set data = data || char(0) || 'not json' where id = 'reply'");
    db->exec("update part set data = data || char(0) || 'not json' where message_id = 'reply'");
    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, "Fix the build");
    EXPECT_EQ(s->status, AgentStatus::done);
    ASSERT_EQ(s->stream.size(), 1u);
    EXPECT_EQ(s->stream[0].text, "Done.");
}

TEST_F(OpenCodeSessionV1Test, PartsOfAMessageThatDoesNotParseStillCount)
{
    session();
    message("m1", now - 300, R"({"role": "user"})");
    message("bad", now - 200, "{not json");
    tool("bad", now - 150, "grep", R"({"pattern": "TODO"})");
    part("bad", now - 140, R"({"type": "text", "text": "Without a role this is no reply."})");
    const auto s = scanFor("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->toolCount, 1);
    EXPECT_EQ(s->actionObject, "\u201CTODO\u201D");
    EXPECT_TRUE(s->stream.empty());
}

} // namespace
} // namespace qv
