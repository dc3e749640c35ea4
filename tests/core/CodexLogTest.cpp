#include "core/readers/CodexLog.h"
#include "core/sys/Files.h"

#include "tests/core/CodexLogLines.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qv::codex {
namespace {

using namespace qv::test::codexlog;
using testing::ElementsAre;

constexpr double dayStart = 1'773'100'800;  // 2026-03-10T00:00:00Z
constexpr double t0 = dayStart + 11 * 3600; // 11:00:00, when the fixture's session began
constexpr double fixtureStamp = t0 + 170;   // 11:02:50, just after its newest record
const std::string fixtureName = "rollout-2026-03-10T11-00-00-0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b.jsonl";
const std::string fixtureID = "0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";

class CodexLogParse : public testing::Test {
protected:
    std::optional<ParsedLog> parseText(const std::string& text, const std::string& name = "log.jsonl",
                                       double stamp = t0 + 600)
    {
        dir.write(name, text);
        return parseLog(dir / name, stamp, titles, dayStart, parser);
    }

    std::optional<ParsedLog> parseFixture(double stamp = fixtureStamp)
    {
        return parseLog(std::string(QV_FIXTURES) + "/codex/" + fixtureName, stamp, titles, dayStart, parser);
    }

    // The session as the card shows it a moment after the file was written.
    std::optional<AgentSession> sessionOf(const std::vector<std::string>& lines, const std::string& name = "log.jsonl")
    {
        const auto log = parseText(joined(lines), name);
        if (!log)
            return std::nullopt;
        return judged(*log, log->stamp + 1);
    }

    test::TempDir dir;
    Titles titles;
    simdjson::dom::parser parser;
};

TEST_F(CodexLogParse, FixtureYieldsTheCurrentTurn)
{
    const auto log = parseFixture();
    ASSERT_TRUE(log);
    const AgentSession s = judged(*log, fixtureStamp + 30);

    EXPECT_EQ(s.id, fixtureID);
    EXPECT_EQ(s.agent, "Codex");
    EXPECT_EQ(s.cwd, "/home/dev/projects/app");
    EXPECT_EQ(s.project, "app");
    // The oldest prompt read, first line only; the environment block is no prompt.
    EXPECT_EQ(s.title, "Fix the flaky login test");
    EXPECT_EQ(s.status, AgentStatus::working);
    // The newest finished command wins over the tool call logged after it.
    EXPECT_EQ(s.actionVerb, "Running");
    EXPECT_EQ(s.actionObject, "npm test");
    EXPECT_EQ(s.actionSymbol, "terminal");
    EXPECT_EQ(s.narration, "");
    EXPECT_EQ(s.startedAt, t0 + 1);
    EXPECT_EQ(s.turnStartedAt, t0 + 120);
    EXPECT_EQ(s.updatedAt, fixtureStamp);
    // Search, file change, extension tool, test run; the read and edit of the
    // previous turn do not count.
    EXPECT_EQ(s.toolCount, 4);
    EXPECT_THAT(s.files, ElementsAre("src/config.ts", "src/retry.ts"));
    EXPECT_TRUE(s.todos.empty());
    EXPECT_TRUE(s.steps.empty());
    // The message repeated as an AgentMessage item shows once, at the newer time.
    EXPECT_THAT(s.stream, ElementsAre(StreamLine{"I fixed the timeout.", t0 + 60, 0},
                                      StreamLine{"All tests pass.", t0 + 60, 1},
                                      StreamLine{"Found the retry loop in auth/login.ts.", t0 + 130.1, 0},
                                      StreamLine{"I will add an option.", t0 + 130.1, 1},
                                      StreamLine{"Running the tests now.", t0 + 166, 0}));
    EXPECT_FALSE(s.endedAt);
    EXPECT_FALSE(s.pendingBashSince);
    EXPECT_FALSE(s.attentionCertain);
    ASSERT_TRUE(s.usage);
    EXPECT_EQ(s.usage->input, 5000 + 4000 + 4000);
    EXPECT_EQ(s.usage->cacheRead, 4000 + 8000 + 11000);
    EXPECT_EQ(s.usage->cacheWrite5m, 1000);
    EXPECT_EQ(s.usage->output, 300 + 500 + 200);
    EXPECT_EQ(s.usage->context, 15000);
    EXPECT_EQ(s.usage->contextLimit, 272000);
}

TEST_F(CodexLogParse, ThreadNameOfTheIndexIsTheTitle)
{
    titles[fixtureID] = "Configurable login retries";
    const auto log = parseFixture();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->session.title, "Configurable login retries");
}

TEST_F(CodexLogParse, ProjectInstructionsAreNotTheTitle)
{
    const auto log = parseLog(std::string(QV_FIXTURES) +
                                  "/codex/rollout-2026-03-10T14-00-00-0199c2d3-7a4b-7e10-8f21-3b5c9d0e6a17.jsonl",
                              dayStart + 14 * 3600 + 40, titles, dayStart, parser);
    ASSERT_TRUE(log);
    // The instructions Codex put first in the user's place are older than the
    // prompt, and the oldest prompt read would win.
    EXPECT_EQ(log->session.title, "Add a dark mode toggle");
}

struct StatusCase {
    double age; // seconds from the file's modification to the judgement
    bool finished;
    AgentStatus status;
    const char* verb;
    const char* object;
    const char* symbol;
};

TEST_F(CodexLogParse, StatusIsJudgedFromTheLastTaskEventAndTheFilesAge)
{
    const std::string fixture = readWholeFile(std::string(QV_FIXTURES) + "/codex/" + fixtureName);
    const auto working = parseText(fixture, "working.jsonl", fixtureStamp);
    const auto finished = parseText(fixture + taskComplete(t0 + 171) + "\n", "finished.jsonl", fixtureStamp);
    ASSERT_TRUE(working && finished);

    const StatusCase cases[] = {
        {0, false, AgentStatus::working, "Running", "npm test", "terminal"},
        {899, false, AgentStatus::working, "Running", "npm test", "terminal"},
        {900, false, AgentStatus::working, "Running", "npm test", "terminal"},
        {901, false, AgentStatus::idle, "", "", "sparkle"},
        {0, true, AgentStatus::done, "Finished", "", "checkmark"},
        {5000, true, AgentStatus::done, "Finished", "", "checkmark"},
    };
    for (const StatusCase& c : cases) {
        const AgentSession s = judged(c.finished ? *finished : *working, fixtureStamp + c.age);
        EXPECT_EQ(s.status, c.status) << c.age << (c.finished ? " finished" : "");
        EXPECT_EQ(s.actionVerb, c.verb) << c.age;
        EXPECT_EQ(s.actionObject, c.object) << c.age;
        EXPECT_EQ(s.actionSymbol, c.symbol) << c.age;
    }
    // The finished log's newest record is later than the stamp it was given.
    EXPECT_EQ(finished->session.updatedAt, t0 + 171);
}

// Ctrl-C during a command, as Codex records it: the aborted call's output, a
// notice in the user's place and the turn's abort. Nothing more comes until the
// next prompt, so the turn is over at once rather than 900 s later.
TEST_F(CodexLogParse, AnInterruptedTurnHasEnded)
{
    const std::string path =
        std::string(QV_FIXTURES) + "/codex/rollout-2026-03-10T16-20-00-0199d4e5-1c2b-7a3d-9e4f-5a6b7c8d9e0f.jsonl";
    const double abortedAt = dayStart + 16 * 3600 + 20 * 60 + 16.547;
    const auto log = parseLog(path, abortedAt, titles, dayStart, parser);
    ASSERT_TRUE(log);
    const AgentSession s = judged(*log, abortedAt + 1);
    EXPECT_EQ(s.title, "Rebuild the search index");
    EXPECT_EQ(s.status, AgentStatus::idle);
    EXPECT_EQ(s.actionVerb, "");
    EXPECT_EQ(s.actionObject, "");
    EXPECT_EQ(s.actionSymbol, "sparkle");

    // A new turn after the abort works again.
    const auto resumed = parseText(readWholeFile(path) + taskStarted(abortedAt + 10) + "\n" +
                                       functionCall(abortedAt + 11, "exec_command") + "\n",
                                   "resumed.jsonl", abortedAt + 11);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(judged(*resumed, abortedAt + 12).status, AgentStatus::working);
}

TEST_F(CodexLogParse, ToolCallsOfTheModelActWhenNoItemFinished)
{
    struct CallCase {
        std::string line;
        const char* verb;
        const char* object;
        const char* symbol;
    };
    const CallCase cases[] = {
        {functionCall(t0, "shell"), "Running", "commands", "terminal"},
        {functionCall(t0, "exec_command"), "Running", "commands", "terminal"},
        {functionCall(t0, "read_file"), "Using", "read file", "puzzlepiece.extension"},
        {response(t0, R"({"type":"custom_tool_call","input":"x"})"), "Using", "tool", "puzzlepiece.extension"},
        {item(t0, R"({"type":"McpToolCall","tool":"create_issue"})"), "Using", "create issue", "puzzlepiece.extension"},
        {item(t0, R"({"type":"FileChange","changes":{"b/z.txt":{},"a/y.txt":{}}})"), "Editing", "y.txt", "pencil"},
        {item(t0, R"({"type":"FileChange","changes":[]})"), "Editing", "", "pencil"},
        {user(t0, "Hello"), "Thinking", "", "sparkle"},
    };
    for (const CallCase& c : cases) {
        const auto s = sessionOf({taskStarted(t0 - 1), c.line});
        ASSERT_TRUE(s) << c.line;
        EXPECT_EQ(s->status, AgentStatus::working);
        EXPECT_EQ(s->actionVerb, c.verb) << c.line;
        EXPECT_EQ(s->actionObject, c.object) << c.line;
        EXPECT_EQ(s->actionSymbol, c.symbol) << c.line;
    }
}

TEST_F(CodexLogParse, OnlyTheCurrentTurnsItemsCount)
{
    const auto s = sessionOf({
        item(t0, R"({"type":"FileChange","changes":{"old.txt":{}}})"),
        item(t0 + 1, R"({"type":"CommandExecution","command":"make"})"),
        taskStarted(t0 + 2),
        item(t0 + 3, R"({"type":"FileChange","changes":{"b.txt":{},"a.txt":{}}})"),
        item(t0 + 4, R"({"type":"McpToolCall","tool":"lookup"})"),
        item(t0 + 5, R"({"type":"FileChange","changes":{"c.txt":{},"a.txt":{}}})"),
        functionCall(t0 + 6, "shell"), // a call of the model is no finished item
        event(t0 + 7, R"({"type":"item_completed","item":{"changes":{"d.txt":{}}}})"),
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->toolCount, 3);
    // Newest change first, each change's paths sorted.
    EXPECT_THAT(s->files, ElementsAre("a.txt", "c.txt", "b.txt"));
    EXPECT_EQ(s->actionObject, "a.txt");
    EXPECT_EQ(s->turnStartedAt, t0 + 2);
}

TEST_F(CodexLogParse, StreamHoldsTheLastSixteenLinesOfEightMessages)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(assistant(t0 + i, fmt::format("Message {} starts. It goes on. It ends.", i)));
    const auto s = sessionOf(lines);
    ASSERT_TRUE(s);
    // Messages 2 to 9 give 24 lines; the last 16 begin inside message 4.
    ASSERT_EQ(s->stream.size(), 16u);
    EXPECT_EQ(s->stream.front(), (StreamLine{"It ends.", t0 + 4, 2}));
    EXPECT_EQ(s->stream.back(), (StreamLine{"It ends.", t0 + 9, 2}));
    // Messages without a time never reach the stream.
    const auto untimed = sessionOf({R"({"type":"response_item","payload":{"type":"message","role":"assistant",)"
                                    R"("content":[{"text":"No time."}]}})",
                                    user(t0, "Hi")});
    ASSERT_TRUE(untimed);
    EXPECT_TRUE(untimed->stream.empty());
}

TEST_F(CodexLogParse, TitleComesFromThePromptOrFallsBack)
{
    const std::string longFirstLine(70, 'x');
    const struct {
        std::vector<std::string> lines;
        std::string title;
    } cases[] = {
        {{user(t0, "<user_instructions>be brief</user_instructions>"), assistant(t0 + 1, "Hi.")}, "Codex thread"},
        {{user(t0, longFirstLine + "\\nsecond line")}, std::string(59, 'x') + "\u2026"},
        {{user(t0, "Older"), user(t0 + 1, "Newer")}, "Older"},
        {{user(t0, "# AGENTS.md instructions for /a\\n\\nbe brief"), assistant(t0 + 1, "Hi.")}, "Codex thread"},
        {{user(t0, "# AGENTS.md is out of date")}, "# AGENTS.md is out of date"},
        {{item(t0, R"({"type":"UserMessage","content":{"text":"<even markup>"}})")}, "<even markup>"},
        {{response(t0, R"({"type":"message","role":"user","content":[{"text":"A"},{"text":"B"}]})")}, "A"},
    };
    for (const auto& c : cases) {
        const auto s = sessionOf(c.lines);
        ASSERT_TRUE(s) << c.title;
        EXPECT_EQ(s->title, c.title);
    }
}

TEST_F(CodexLogParse, IdentityComesFromTheHeadElseTheFileName)
{
    const std::string body = user(t0, "Go") + "\n";
    const struct {
        std::string name;
        std::string text;
        std::string id;
        std::string project;
    } cases[] = {
        {"rollout-2026-03-10T11-00-00-aaaa-bbbb-cccc-dddd-eeee.jsonl", body, "aaaa-bbbb-cccc-dddd-eeee", "codex"},
        {"short-name.jsonl", body, "short-name", "codex"},
        {"short-name.jsonl", "\n\n" + head("head-id", "/work/app") + "\n" + body, "head-id", "app"},
        {"short-name.jsonl", head("head-id", "/work/app/") + "\n" + body, "head-id", "app"},
        {"short-name.jsonl", head("head-id", "") + "\n" + body, "head-id", "codex"},
        {"short-name.jsonl", R"({"type":"session_meta","payload":{"id":7,"cwd":"/x/y"}})" "\n" + body, "short-name",
         "y"},
        {"short-name.jsonl", "not json\n" + body, "short-name", "codex"},
    };
    for (const auto& c : cases) {
        const auto log = parseText(c.text, c.name);
        ASSERT_TRUE(log) << c.text;
        EXPECT_EQ(log->session.id, c.id) << c.text;
        EXPECT_EQ(log->session.project, c.project) << c.text;
    }
}

TEST_F(CodexLogParse, TailWindowDropsTheLineItCut)
{
    constexpr size_t window = 4 * 1024 * 1024;
    const std::string first = user(t0, "First prompt") + "\n";
    const std::string last = assistant(t0 + 10, "Done.") + "\n";
    std::string filler = R"({"type":"noise","payload":{}})";
    filler.resize(1000, ' ');
    filler += '\n';

    std::string body;
    while (first.size() + body.size() + filler.size() + last.size() <= window)
        body += filler;
    body.append(window - first.size() - body.size() - last.size() - 1, ' ');
    body += '\n';
    const std::string exact = first + body + last;
    ASSERT_EQ(exact.size(), window);

    const auto kept = parseText(exact, "exact.jsonl");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->session.title, "First prompt");
    const auto cut = parseText(" " + exact, "larger.jsonl");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->session.title, "Codex thread");
}

TEST_F(CodexLogParse, WalkStopsOnceTheTurnMessagesAndActionAreKnown)
{
    std::vector<std::string> lines = {user(t0, "Old prompt"), taskStarted(t0 + 1), user(t0 + 2, "New prompt")};
    for (int i = 0; i < 8; ++i)
        lines.push_back(assistant(t0 + 3 + i, fmt::format("Step {}.", i)));
    lines.push_back(item(t0 + 20, R"({"type":"CommandExecution","command":"make"})"));
    const auto s = sessionOf(lines);
    ASSERT_TRUE(s);
    // The walk ended at the turn's start and never read the older prompt.
    EXPECT_EQ(s->title, "New prompt");
    EXPECT_EQ(s->startedAt, t0 + 1);
}

TEST_F(CodexLogParse, NothingOfUseGivesNoSession)
{
    EXPECT_FALSE(parseText(""));
    EXPECT_FALSE(parseText("\n\n"));
    EXPECT_FALSE(parseText(joined({taskStarted(t0), taskComplete(t0 + 1)})));
    EXPECT_FALSE(parseText(joined({head("id", "/a"), "garbage", R"({"type":"event_msg"})", user(t0, "")})));
    EXPECT_FALSE(parseLog(dir / "missing.jsonl", t0, titles, dayStart, parser));
}

} // namespace
} // namespace qv::codex
