#include "hook/EventRules.h"
#include "hook/StateDocument.h"
#include "tests/hook/EventText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv {
namespace {

using json::Json;

constexpr double now = 1'700'000'000.5;

Json fold(Json root, const std::string& event, double at = now)
{
    const auto parsed = parseHookEvent(event);
    EXPECT_TRUE(parsed) << event;
    if (parsed)
        foldEvent(root, *parsed, at);
    return root;
}

Json record(const Json& root, const std::string& id)
{
    return root.at("sessions").at(id);
}

TEST(HookEvent, RequiresAnObjectWithEventNameAndSessionId)
{
    for (const char* bytes : {"", "[]", "{}", "not json", R"({"hook_event_name":"Stop"})", R"({"session_id":"s"})",
                              R"({"hook_event_name":1,"session_id":"s"})", R"({"hook_event_name":"Stop","session_id":null})"})
        EXPECT_FALSE(parseHookEvent(bytes)) << bytes;
    const auto e = parseHookEvent(R"({"hook_event_name":"PreToolUse","session_id":"","cwd":5,"tool_input":"x"})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->sessionId, "");
    EXPECT_EQ(e->cwd, "");
    EXPECT_EQ(e->toolInput, Json::object());
}

TEST(EventRules, FirstEventMakesTheNewRecord)
{
    const Json root = fold(Json::object(), test::hookEvent("SessionStart", "", R"("cwd":"/work/app")"));
    const Json s = record(root, "");
    EXPECT_EQ(s, (Json{{"id", ""}, {"agent", "Claude"}, {"project", "app"}, {"title", "New session"},
                       {"status", "idle"}, {"startedAt", now}, {"turnStartedAt", now}, {"updatedAt", now},
                       {"toolCount", 0}, {"files", Json::array()}, {"todos", Json::array()},
                       {"steps", Json::array()}}));
    // An event nobody handles still makes a fresh idle record.
    const Json other = fold(root, test::hookEvent("SubagentStop", "b"));
    EXPECT_EQ(record(other, "b").at("title"), "New session");
    EXPECT_EQ(record(other, "b").at("status"), "idle");
    EXPECT_EQ(record(fold(root, test::hookEvent("SomethingNew", "c")), "c").at("status"), "idle");
}

TEST(EventRules, ProjectIsTheLastFolderOfTheWorkingDirectory)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/work/app", "app"}, {"/work/app/", "app"}, {"/", "/"}, {"//", "/"}, {"", "session"}, {"rel/dir", "dir"},
    };
    for (const auto& [cwd, project] : cases)
        EXPECT_EQ(projectName(cwd), project) << cwd;
}

TEST(EventRules, SessionStartKeepsAStatusAndFillsAMissingOne)
{
    Json root = {{"sessions", {{"w", {{"updatedAt", now - 5}, {"status", "working"}}}, {"x", {{"updatedAt", now - 5}}}}}};
    root = fold(root, test::hookEvent("SessionStart", "w"));
    root = fold(root, test::hookEvent("SessionStart", "x"));
    EXPECT_EQ(record(root, "w").at("status"), "working");
    EXPECT_EQ(record(root, "x").at("status"), "idle");
    EXPECT_EQ(record(root, "x").size(), 2u); // "updatedAt" and the added "status"
}

TEST(EventRules, PromptSetsTheTitleOnlyWhileItIsNew)
{
    Json root = fold(Json::object(), test::hookEvent("UserPromptSubmit", "s", R"("prompt":"<command-name>/clear</command-name>")"));
    EXPECT_EQ(record(root, "s").at("title"), "New session");
    root = fold(root, test::hookEvent("UserPromptSubmit", "s", R"("prompt":"\n  Fix the login bug\nThen run tests\nThanks")"), now + 1);
    EXPECT_EQ(record(root, "s").at("title"), "Fix the login bug");
    root = fold(root, test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Another request")"), now + 2);
    const Json s = record(root, "s");
    EXPECT_EQ(s.at("title"), "Fix the login bug");
    EXPECT_EQ(s.at("status"), "working");
    EXPECT_EQ(s.at("turnStartedAt"), now + 2);
    EXPECT_EQ(s.at("startedAt"), now);
    EXPECT_EQ(s.at("attention"), "");
    EXPECT_EQ(s.at("actionVerb"), "Thinking");
    EXPECT_EQ(s.at("actionObject"), "");
    EXPECT_EQ(s.at("actionSymbol"), "sparkle");

    const std::string longPrompt(70, 'p');
    const Json clipped = fold(Json::object(), test::hookEvent("UserPromptSubmit", "t", R"("prompt":")" + longPrompt + "\""));
    EXPECT_EQ(record(clipped, "t").at("title"), std::string(59, 'p') + "…");
}

TEST(EventRules, PruneDropsRecordsIdleForTwelveHours)
{
    const Json root = {
        {"sessions",
         {{"old", {{"updatedAt", now - 43201}}},
          {"edge", {{"updatedAt", now - 43200}}},
          {"recent", {{"updatedAt", now - 39600}, {"custom", "kept"}}},
          {"noTime", {{"status", "working"}}},
          {"textTime", {{"updatedAt", "yesterday"}}},
          {"notObject", 5}}},
        {"ended", {{"gone", now - 50000}}},
        {"version", 3},
    };
    const Json after = fold(root, test::hookEvent("PreToolUse", "other", R"("tool_name":"Read")"));
    EXPECT_EQ(after.at("sessions").size(), 2u);
    EXPECT_EQ(record(after, "recent").at("custom"), "kept");
    EXPECT_TRUE(after.at("sessions").contains("other"));
    // Only "SessionEnd" prunes the end times; other top-level keys stay as they are.
    EXPECT_EQ(after.at("ended"), root.at("ended"));
    EXPECT_EQ(after.at("version"), 3);
}

TEST(EventRules, PreToolUseShowsTheToolAndItsTodos)
{
    Json root = {{"sessions", {{"s", {{"updatedAt", now}, {"attention", "Wants to edit a.c"}, {"status", "waiting"}}}}}};
    root = fold(root, test::hookEvent("PreToolUse", "s", R"("tool_name":"Grep","tool_input":{"pattern":"TODO"})"));
    Json s = record(root, "s");
    EXPECT_EQ(s.at("status"), "working");
    EXPECT_EQ(s.at("attention"), "");
    EXPECT_EQ(s.at("actionVerb"), "Searching");
    EXPECT_EQ(s.at("actionObject"), "“TODO”");
    EXPECT_EQ(s.at("actionSymbol"), "magnifyingglass");

    root = fold(root, test::hookEvent("PreToolUse", "s",
                            R"("tool_name":"TodoWrite","tool_input":{"todos":[{"content":"Write","status":"in_progress"},{"content":"Test"}]})"));
    s = record(root, "s");
    EXPECT_EQ(s.at("todos"), Json::parse(R"([{"title":"Write","status":"in_progress"},{"title":"Test","status":"pending"}])"));
    EXPECT_EQ(s.at("actionVerb"), "Planning");
}

TEST(EventRules, PostToolUseCountsToolsNotesFilesAndSteps)
{
    Json root = {{"sessions", {{"s", {{"updatedAt", now}, {"toolCount", "many"}, {"files", {"a", 1}}}}}}};
    const std::string edit = R"("tool_name":"Edit","tool_input":{"file_path":"/src/main.cpp"})";
    root = fold(root, test::hookEvent("PostToolUse", "s", edit), now + 1);
    root = fold(root, test::hookEvent("PostToolUse", "s", edit), now + 2);
    root = fold(root, test::hookEvent("PostToolUse", "s", R"("tool_name":"NotebookEdit","tool_input":{"notebook_path":"/n.ipynb"})"), now + 3);
    root = fold(root, test::hookEvent("PostToolUse", "s", R"("tool_name":"Write","tool_input":{"file_path":null,"notebook_path":"/x"})"), now + 4);
    root = fold(root, test::hookEvent("PostToolUse", "s", R"("tool_name":"Read","tool_input":{"file_path":"/src/notes.txt"})"), now + 5);
    Json s = record(root, "s");
    EXPECT_EQ(s.at("toolCount"), 5);
    EXPECT_EQ(s.at("files"), Json::parse(R"(["/src/main.cpp","/n.ipynb"])"));
    EXPECT_EQ(s.at("status"), "working");
    ASSERT_EQ(s.at("steps").size(), 4u);
    EXPECT_EQ(s.at("steps")[0], (Json{{"text", "Reading notes.txt"}, {"symbol", "doc.text"}, {"at", now + 5}}));
    EXPECT_EQ(s.at("steps")[1].at("text"), "Writing"); // no object: the verb alone
    EXPECT_EQ(s.at("steps")[3], (Json{{"text", "Editing main.cpp"}, {"symbol", "pencil"}, {"at", now + 2}}));
    EXPECT_FALSE(s.contains("actionVerb")); // the action keys belong to PreToolUse

    root = fold(root, test::hookEvent("PostToolUse", "s", R"("tool_name":"TodoWrite","tool_input":{"todos":[{"content":"Ship","status":"completed"}]})"), now + 6);
    s = record(root, "s");
    EXPECT_EQ(s.at("todos"), Json::parse(R"([{"title":"Ship","status":"completed"}])"));
    EXPECT_EQ(s.at("steps").size(), 4u); // planning is no step
    EXPECT_EQ(s.at("toolCount"), 6);
}

TEST(EventRules, ToolCountGoesOnFromTheIntegerTheRecordHolds)
{
    const struct {
        Json before;
        int64_t after;
    } cases[] = {
        {Json(), 1},
        {"many", 1},
        {2.5, 1},
        {4.0, 5},
        {-3, -2},
        {Json(18446744073709551615u), 1}, // no 64-bit integer
        // The largest count stays: one more cannot be written as an integer.
        {Json(INT64_MAX), INT64_MAX},
    };
    for (const auto& c : cases) {
        Json record = {{"updatedAt", now}};
        if (!c.before.is_null())
            record["toolCount"] = c.before;
        const Json root = {{"sessions", {{"s", record}}}};
        const Json after = fold(root, test::hookEvent("PostToolUse", "s", R"("tool_name":"Read")"));
        EXPECT_EQ(after.at("sessions").at("s").at("toolCount"), c.after) << c.before;
    }
}

TEST(EventRules, RepeatedCommandRefreshesItsStep)
{
    const std::string ls = R"("tool_name":"Bash","tool_input":{"description":"","command":"ls"})";
    Json root = fold(Json::object(), test::hookEvent("PostToolUse", "s", ls), now);
    root = fold(root, test::hookEvent("PostToolUse", "s", ls), now + 7);
    EXPECT_EQ(record(root, "s").at("steps"), (Json::array({{{"text", "Running ls"}, {"symbol", "terminal"}, {"at", now + 7}}})));
    // A description of blanks describes the call as nothing: no step.
    root = fold(root, test::hookEvent("PostToolUse", "s", R"("tool_name":"Bash","tool_input":{"description":"  "})"), now + 8);
    EXPECT_EQ(record(root, "s").at("steps").size(), 1u);
}

TEST(EventRules, Notifications)
{
    const Json base = {{"sessions", {{"s", {{"updatedAt", now}, {"status", "working"}, {"attention", "earlier"}}}}}};
    const struct {
        std::string extra;
        const char* status;
        const char* attention;
        const char* symbol; // nullptr: unchanged (absent here)
    } cases[] = {
        {R"("notification_type":"idle_prompt","message":"Anything else?")", "done", "earlier", nullptr},
        {R"("message":"Claude is WAITING for your input")", "done", "earlier", nullptr},
        {R"("notification_type":"permission_prompt","message":"")", "waiting", "Needs your approval", "hand.raised"},
        {R"("message":"Claude needs your permission to use Bash")", "waiting", "Claude needs your permission to use Bash", "hand.raised"},
        {R"("message":"Claude needs your permission to use a tool with a really very long name")", "waiting",
         "Claude needs your permission to use a tool with a really ve…", "hand.raised"},
    };
    for (const auto& c : cases) {
        const Json s = record(fold(base, test::hookEvent("Notification", "s", c.extra)), "s");
        EXPECT_EQ(s.at("status"), c.status) << c.extra;
        EXPECT_EQ(s.at("attention"), c.attention) << c.extra;
        EXPECT_EQ(s.contains("actionSymbol") ? s.at("actionSymbol").get<std::string>() : "", c.symbol ? c.symbol : "")
            << c.extra;
    }
}

TEST(EventRules, StopTakesTheNarrationFromTheMessageOrTheTranscript)
{
    test::TempDir dir;
    dir.write("t.jsonl",
              R"({"type":"custom-title","customTitle":"Login fixes"})" "\n"
              R"({"type":"assistant","message":{"content":[{"type":"text","text":"## All **done**\n\nDetails"}]}})" "\n");
    const std::string transcript = R"("transcript_path":")" + dir / "t.jsonl" + "\"";
    const Json base = {{"sessions", {{"s", {{"updatedAt", now}, {"title", "Old"}, {"attention", "kept"}}}}}};

    Json s = record(fold(base, test::hookEvent("Stop", "s", transcript + R"(,"last_assistant_message":"**First** paragraph\nsame\n\nSecond")")), "s");
    EXPECT_EQ(s.at("narration"), "**First** paragraph same");
    EXPECT_EQ(s.at("title"), "Login fixes");
    EXPECT_EQ(s.at("status"), "done");
    EXPECT_EQ(s.at("actionVerb"), "Finished");
    EXPECT_EQ(s.at("actionObject"), "");
    EXPECT_EQ(s.at("actionSymbol"), "checkmark");
    EXPECT_EQ(s.at("attention"), "kept");

    s = record(fold(base, test::hookEvent("Stop", "s", transcript + R"(,"last_assistant_message":"")")), "s");
    EXPECT_EQ(s.at("narration"), "All done");

    s = record(fold(base, test::hookEvent("Stop", "s", R"("transcript_path":")" + dir / "missing.jsonl" + "\"")), "s");
    EXPECT_EQ(s.at("title"), "Old");
    EXPECT_FALSE(s.contains("narration"));
}

TEST(EventRules, SessionEndRemovesTheRecordAndNotesTheEnd)
{
    const Json root = {
        {"sessions", {{"s", {{"updatedAt", now}}}, {"stale", {{"updatedAt", now - 50000}}}}},
        {"ended", {{"long ago", now - 43201}, {"lately", now - 100}}},
    };
    Json after = fold(root, test::hookEvent("SessionEnd", "s"));
    EXPECT_EQ(after.at("sessions"), Json::object());
    EXPECT_EQ(after.at("ended"), (Json{{"lately", now - 100}, {"s", now}}));

    after = fold(root, test::hookEvent("SessionEnd", "unknown"));
    EXPECT_EQ(after.at("sessions").size(), 1u);
    EXPECT_EQ(after.at("ended").at("unknown"), now);

    const Json odd = {{"sessions", Json::object()}, {"ended", {{"a", "yesterday"}, {"b", now}}}};
    EXPECT_EQ(fold(odd, test::hookEvent("SessionEnd", "c")).at("ended"), (Json{{"c", now}}));
}

} // namespace
} // namespace qv
