#include "tests/core/TranscriptTesting.h"

#include "core/readers/Prompt.h"
#include "core/readers/TranscriptSummary.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace test;
using transcript::Line;
using transcript::LineDecoder;
using transcript::Parsed;

constexpr double stamp = fixtureMorning + 100;

std::deque<Line> linesOf(const std::vector<Json>& records)
{
    std::deque<Line> lines;
    for (const Json& r : records)
        lines.emplace_back(r.dump());
    return lines;
}

std::optional<Parsed> summarizeRecords(const std::vector<Json>& records, std::string_view projectDir = "-home-ann-src-app")
{
    std::deque<Line> lines = linesOf(records);
    LineDecoder decoder;
    return transcript::summarize(lines, stamp, projectDir, "fallback-id", decoder);
}

Json prompt(std::string_view text, std::optional<double> at)
{
    return userSays(text, at);
}

TEST(TranscriptSummary, PromptText)
{
    const struct {
        std::string text;
        std::optional<std::string> prompt;
    } cases[] = {
        {"  Fix the login bug \n", "Fix the login bug"},
        {"<system-reminder>Be brief.</system-reminder>  Fix the login bug", "Fix the login bug"},
        {"<system-reminder>a</system-reminder>\n<system-reminder>b</system-reminder>\nGo", "Go"},
        {"<system-reminder>never closed\nFix it", "<system-reminder>never closed\nFix it"},
        {"<system-reminder>only a reminder</system-reminder>", std::nullopt},
        {" \n\t \n", std::nullopt},
        {"<command-name>/clear</command-name>", std::nullopt},
        {"<task-notification>done</task-notification>", std::nullopt},
        {"<local-command-stdout></local-command-stdout>", std::nullopt},
        {"<bash-input>ls</bash-input>", std::nullopt},
        {"<side-sessions-event/>", std::nullopt},
        {"<ci-monitor-event/>", std::nullopt},
        {"<user-prompt-submit-hook>x", std::nullopt},
        {"<Command-name>", "<Command-name>"},
        {"Look at <command-name>", "Look at <command-name>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transcript::promptText(c.text), c.prompt) << c.text;
}

TEST(TranscriptSummary, TitleComesFromTheNewestTitleRecordOrTheTurnsPrompt)
{
    const std::string seventy(70, 'x');
    const std::string sixty(60, 'y');
    const struct {
        std::vector<Json> records;
        std::string title;
    } cases[] = {
        {{prompt("Fix the login bug\nsecond line", 0)}, "Fix the login bug"},
        {{prompt("  padded  \nrest", 0)}, "padded"},
        {{prompt(seventy, 0)}, std::string(59, 'x') + "…"},
        {{prompt(sixty, 0)}, sixty},
        {{prompt(sixty + "z", 0)}, std::string(59, 'y') + "…"},
        {{assistantSays({textBlock("hi")}, 1)}, "Claude session"},
        // A title record newer than the prompt wins; an older one does not.
        {{prompt("From the prompt", 0), {{"type", "custom-title"}, {"customTitle", "Named"}}}, "Named"},
        {{{{"type", "custom-title"}, {"customTitle", "Named"}}, prompt("From the prompt", 0)}, "From the prompt"},
        {{{{"type", "summary"}, {"summary", "Old summary"}}, prompt("<command-name>/x</command-name>", 0)},
         "Old summary"},
        // The first title key the record has decides, even when it holds no text.
        {{prompt("From the prompt", 0), {{"type", "agent-name"}, {"agentName", 5}, {"customTitle", "Named"}}},
         "From the prompt"},
        {{prompt("From the prompt", 0), {{"type", "agent-name"}, {"customTitle", "Named"}}}, "Named"},
    };
    for (const auto& c : cases) {
        const auto parsed = summarizeRecords(c.records);
        ASSERT_TRUE(parsed) << c.records.back().dump();
        EXPECT_EQ(parsed->base.title, c.title) << c.records.back().dump();
    }
}

TEST(TranscriptSummary, TranscriptWithoutUserOrAssistantRecordsHasNoSummary)
{
    EXPECT_FALSE(summarizeRecords({{{"type", "summary"}, {"summary", "A"}}, {{"type", "summary"}, {"summary", "B"}}}));
    EXPECT_FALSE(summarizeRecords({}));
    // A side chain is not the session's own conversation.
    Json side = assistantSays({textBlock("side")}, 5);
    side["isSidechain"] = true;
    EXPECT_FALSE(summarizeRecords({side}));
}

TEST(TranscriptSummary, InjectedTextDoesNotEndTheTurn)
{
    const auto parsed = summarizeRecords({
        prompt("Older prompt", 0),
        assistantSays({toolUse("t1", "Read", {{"file_path", "/a/old.txt"}})}, 1),
        prompt("Current prompt", 10),
        assistantSays({toolUse("t2", "Read", {{"file_path", "/a/x.txt"}})}, 11),
        userSays({toolResult("t2")}, 12),
        prompt("<command-name>/compact</command-name>", 20),
    });
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->lastType, transcript::RecordType::user);
    EXPECT_TRUE(parsed->lastInjected);
    EXPECT_EQ(parsed->base.title, "Current prompt");
    EXPECT_EQ(parsed->base.turnStartedAt, fixtureMorning + 10);
    EXPECT_EQ(parsed->base.startedAt, fixtureMorning + 0);
    EXPECT_EQ(parsed->base.toolCount, 1);
    EXPECT_EQ(parsed->base.endedAt, fixtureMorning + 20);
    EXPECT_EQ(parsed->base.updatedAt, stamp);
}

TEST(TranscriptSummary, WhatEndsATurn)
{
    Json meta = prompt("Not typed by the user", 10);
    meta["isMeta"] = true;
    const auto compactSummary = [](Json record, bool flag) {
        record["isCompactSummary"] = flag;
        return record;
    };
    const Json continued = prompt("This session is being continued from a previous conversation", 10);
    const struct {
        const char* name;
        Json newer;
        double turnStart;
    } cases[] = {
        {"text prompt", prompt("Go on", 10), 10},
        {"block prompt", userSays({textBlock("Go on")}, 10), 10},
        {"block prompt with a result", userSays({textBlock("Go on"), toolResult("x")}, 10), 0},
        {"meta record", meta, 0},
        {"compaction summary", compactSummary(continued, true), 0},
        {"compaction summary in blocks", compactSummary(userSays({textBlock("Continued")}, 10), true), 0},
        {"prompt marked as no compaction summary", compactSummary(continued, false), 10},
        {"prompt without a time", prompt("Go on", std::nullopt), 0},
        {"blank prompt", prompt(" \n ", 10), 0},
    };
    for (const auto& c : cases) {
        const auto parsed = summarizeRecords({prompt("First", 0), assistantSays({textBlock("ok")}, 5), c.newer,
                                              assistantSays({textBlock("ok")}, 15)});
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->base.turnStartedAt, fixtureMorning + c.turnStart) << c.name;
    }
    // A turn that reaches the oldest line started with the session.
    const auto whole = summarizeRecords({assistantSays({textBlock("ok")}, 3), assistantSays({textBlock("ok")}, 5)});
    EXPECT_EQ(whole->base.turnStartedAt, fixtureMorning + 3);
}

TEST(TranscriptSummary, ToolCallsOfTheCurrentTurn)
{
    const auto parsed = summarizeRecords({
        prompt("Old turn", 0),
        assistantSays({toolUse("t0", "Write", {{"file_path", "/src/old.txt"}})}, 1),
        prompt("Edit the files", 10),
        assistantSays({toolUse("t1", "Edit", {{"file_path", "/src/a.txt"}}),
                       toolUse("t2", "NotebookEdit", {{"notebook_path", "/src/n.ipynb"}})},
                      11),
        userSays({toolResult("t1")}, 12),
        assistantSays({toolUse("t3", "Write", {{"file_path", "/src/a.txt"}})}, 13),
        assistantSays({{{"type", "tool_use"}, {"name", "Grep"}, {"input", {{"pattern", "x"}}}}}, 14),
        assistantSays({toolUse("t4", "Write", {{"file_path", 7}})}, std::nullopt),
    });
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->base.toolCount, 5);
    // The newest call is the current tool, even without a time stamp; it cannot be pending without one.
    ASSERT_TRUE(parsed->currentTool);
    EXPECT_EQ(parsed->currentTool->verb, "Writing");
    std::vector<std::string> pending;
    for (const auto& call : parsed->pending)
        pending.push_back(call.name);
    EXPECT_EQ(pending, (std::vector<std::string>{"Write", "NotebookEdit"})); // t1 answered, Grep has no id
    EXPECT_EQ(parsed->pending[0].at, fixtureMorning + 13);
    EXPECT_EQ(parsed->base.files, (std::vector<std::string>{"/src/a.txt", "/src/n.ipynb"}));
}

TEST(TranscriptSummary, Steps)
{
    const auto parsed = summarizeRecords({
        prompt("Go", 0),
        assistantSays({toolUse("t1", "Read", {{"file_path", "/a/x.txt"}})}, 1),
        assistantSays({toolUse("t2", "Read", {{"file_path", "/b/x.txt"}})}, 2),
        assistantSays({toolUse("t3", "TodoWrite", {{"todos", Json::array()}})}, 3),
        assistantSays({toolUse("t4", "ToolSearch", Json::object())}, 4),
        assistantSays({toolUse("t5", "Bash", {{"command", "make"}})}, 5),
    });
    ASSERT_TRUE(parsed);
    const std::vector<AgentStep> expected{
        {"Running make", "terminal", fixtureMorning + 5},
        {"Loading tools", "wrench.and.screwdriver", fixtureMorning + 4},
        {"Reading x.txt", "doc.text", fixtureMorning + 2},
    };
    EXPECT_EQ(parsed->base.steps, expected);
}

TEST(TranscriptSummary, NarrationIsTheNewestTextThatHasOne)
{
    const auto parsed = summarizeRecords({
        prompt("Go", 0),
        assistantSays({textBlock("Older")}, 1),
        assistantSays({textBlock("## Done\n\nDetails follow."), textBlock("  \n ")}, 3),
        assistantSays({textBlock("Without a time")}, std::nullopt),
    });
    ASSERT_TRUE(parsed);
    // Texts without a time stamp narrate but do not reach the stream.
    EXPECT_EQ(parsed->base.narration, "Without a time");
    EXPECT_EQ(parsed->base.stream.back(), (StreamLine{"Details follow.", fixtureMorning + 3, 1}));
    const auto blankNewest = summarizeRecords({prompt("Go", 0), assistantSays({textBlock("## Done\n\nDetails.")}, 1),
                                               assistantSays({textBlock(" \n ")}, 2)});
    EXPECT_EQ(blankNewest->base.narration, "Done");
}

TEST(TranscriptSummary, StreamKeepsTheSixteenNewestLines)
{
    const auto tenLines = [](char tag) {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += std::string("- Line ") + tag + std::to_string(i) + ".\n";
        return text;
    };
    const auto parsed = summarizeRecords({
        prompt("Go", 0),
        assistantSays({textBlock(tenLines('a'))}, 1),
        assistantSays({textBlock(tenLines('b'))}, 2),
        assistantSays({textBlock(tenLines('c'))}, 3),
    });
    ASSERT_TRUE(parsed);
    const auto& stream = parsed->base.stream;
    ASSERT_EQ(stream.size(), 16u);
    EXPECT_EQ(stream.front(), (StreamLine{"Line b4.", fixtureMorning + 2, 4}));
    EXPECT_EQ(stream[5], (StreamLine{"Line b9.", fixtureMorning + 2, 9}));
    EXPECT_EQ(stream[6], (StreamLine{"Line c0.", fixtureMorning + 3, 0}));
    EXPECT_EQ(stream.back(), (StreamLine{"Line c9.", fixtureMorning + 3, 9}));
}

TEST(TranscriptSummary, TodosFollowPlanAdvancesAndWrapUp)
{
    const Json plan = {{"todos",
                        {{{"content", "One"}, {"status", "pending"}},
                         {{"content", "Two"}, {"status", "pending"}},
                         {{"content", "Three"}, {"status", "pending"}}}}};
    const Json advance = {{"advance", true}};
    std::vector<Json> records{prompt("Go", 0), assistantSays({toolUse("t1", "TodoWrite", plan)}, 1),
                              assistantSays({toolUse("t2", "mcp__plan__update_plan", advance)}, 2),
                              assistantSays({toolUse("t3", "mcp__plan__update_plan", {{"advance", true}, {"items", nullptr}})}, 3),
                              assistantSays({toolUse("t4", "mcp__plan__update_plan", advance)}, 4)};
    const auto statuses = [](const Parsed& parsed) {
        std::vector<std::string> result;
        for (const AgentTodo& todo : parsed.base.todos)
            result.push_back(todo.status);
        return result;
    };
    // Two advances (the call with "items" does not advance).
    EXPECT_EQ(statuses(*summarizeRecords(records)),
              (std::vector<std::string>{"completed", "completed", "in_progress"}));
    records.push_back(assistantSays({toolUse("t5", "mcp__plan__wrap_up", Json::object())}, 5));
    EXPECT_EQ(statuses(*summarizeRecords(records)), (std::vector<std::string>{"completed", "completed", "completed"}));
    // A newer list replaces the older one and is taken as it stands.
    records.push_back(assistantSays({toolUse("t6", "TodoWrite", {{"todos", {{{"content", "New"}, {"status", "pending"}}}}})}, 6));
    const auto newest = summarizeRecords(records);
    EXPECT_EQ(newest->base.todos, (std::vector<AgentTodo>{{"New", "pending"}}));
}

TEST(TranscriptSummary, SidechainRecordsChangeOnlyTheSessionId)
{
    const auto withoutId = [](Json r) {
        r.erase("sessionId");
        return r;
    };
    Json side = assistantSays({toolUse("s1", "Write", {{"file_path", "/side.txt"}}), textBlock("Side")}, 50);
    side["isSidechain"] = true;
    side["sessionId"] = "side-id";
    const auto parsed = summarizeRecords({withoutId(prompt("Go", 0)), withoutId(assistantSays({textBlock("Main")}, 5)), side});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->base.id, "side-id");
    EXPECT_EQ(parsed->base.narration, "Main");
    EXPECT_EQ(parsed->base.toolCount, 0);
    EXPECT_EQ(parsed->base.endedAt, fixtureMorning + 5);
    // The oldest record with an id names the session; without any, the file name does.
    Json older = withoutId(prompt("Go", 0));
    older["sessionId"] = "oldest";
    EXPECT_EQ(summarizeRecords({older, assistantSays({textBlock("Main")}, 5)})->base.id, "oldest");
    EXPECT_EQ(summarizeRecords({withoutId(prompt("Go", 0))})->base.id, "fallback-id");
}

TEST(TranscriptSummary, ProjectName)
{
    Json noCwd = prompt("Go", 0);
    noCwd.erase("cwd");
    Json emptyCwd = prompt("Go", 0);
    emptyCwd["cwd"] = "";
    Json rootCwd = prompt("Go", 0);
    rootCwd["cwd"] = "/home/ann/src/site/";
    const struct {
        Json record;
        std::string projectDir;
        std::string project;
    } cases[] = {
        {prompt("Go", 0), "-ignored", "app"},
        {rootCwd, "-ignored", "site"},
        {noCwd, "-Users-ann-src-web-app", "app"},
        {emptyCwd, "-Users-ann-src-web-", "web"},
        {noCwd, "---", "session"},
        {noCwd, "", "session"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summarizeRecords({c.record}, c.projectDir)->base.project, c.project) << c.projectDir;
}

TEST(TranscriptSummary, HugeLinesAreSearchedByBytes)
{
    const std::string filler(200'000, 'x');
    Json hugeResult = userSays({{{"type", "tool_result"}, {"tool_use_id", "t1"}, {"content", filler}}}, 2);
    Json hugeOld = assistantSays({textBlock(filler)}, -10);
    std::deque<Line> lines = linesOf({hugeOld, prompt("Go", 0), assistantSays({toolUse("t1", "Bash", {{"command", "make"}})}, 1),
                                      hugeResult});
    LineDecoder decoder;
    const auto parsed = transcript::summarize(lines, stamp, "-p", "id", decoder);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->pending.empty());
    EXPECT_EQ(parsed->base.toolCount, 1);
    // The result line answered by bytes and the old huge line outside the turn were never parsed.
    EXPECT_FALSE(lines[3].parsed());
    EXPECT_FALSE(lines[0].parsed());
    // The huge line is not the newest record: that is the call.
    EXPECT_EQ(parsed->lastType, transcript::RecordType::assistant);
}

TEST(TranscriptSummary, WalkStopsOnceItHasEverything)
{
    std::vector<Json> records{prompt("Very old", -100), assistantSays({textBlock("old")}, -99)};
    records.push_back(prompt("Go", 0));
    for (int i = 1; i <= 8; ++i)
        records.push_back(assistantSays({textBlock(fmt::format("Text {}", i)),
                                         toolUse(fmt::format("t{}", i), "Bash", {{"command", fmt::format("step {}", i)}})},
                                        i));
    std::deque<Line> lines = linesOf(records);
    LineDecoder decoder;
    const auto parsed = transcript::summarize(lines, stamp, "-p", "id", decoder);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->base.steps.size(), 8u);
    EXPECT_EQ(parsed->base.title, "Go");
    EXPECT_TRUE(lines[2].parsed());
    EXPECT_FALSE(lines[1].parsed());
    EXPECT_FALSE(lines[0].parsed());
    EXPECT_EQ(parsed->base.startedAt, fixtureMorning);
}

TEST(TranscriptSummary, LinesThatAreNoObjectsContributeNothing)
{
    std::deque<Line> lines;
    lines.emplace_back(prompt("Go", 0).dump());
    lines.emplace_back("{\"type\":\"assistant\",\"message\":");
    lines.emplace_back("[1,2]");
    lines.emplace_back("\"text\"");
    LineDecoder decoder;
    const auto parsed = transcript::summarize(lines, stamp, "-p", "id", decoder);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->lastType, transcript::RecordType::user);
    EXPECT_EQ(parsed->base.title, "Go");
}

} // namespace
} // namespace qv
