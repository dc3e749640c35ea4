#include "core/store/StateFile.h"
#include "hook/EventRules.h"
#include "hook/StateDocument.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using json::Json;

TEST(StateDocument, SerialisesCompactSortedWithEscapedSlashes)
{
    const Json root = Json::parse(R"({"sessions":{"s":{"project":"app","cwd":"/work/app","title":"Käse – “quoted”"}},
                                      "ended":{"x":1.5}})");
    EXPECT_EQ(StateDocument::serialise(root),
              R"({"ended":{"x":1.5},"sessions":{"s":{"cwd":"\/work\/app","project":"app","title":"Käse – “quoted”"}}})");
    // A slash that is already escaped in a string stays one escaped slash when read back.
    const Json tricky = {{"path", "a\\/b"}};
    EXPECT_EQ(Json::parse(StateDocument::serialise(tricky)), tricky);
}

TEST(StateDocument, LoadTreatsAnythingButAnObjectAsEmpty)
{
    for (const char* bytes : {"", "[]", "3", "{broken", "\"text\""})
        EXPECT_EQ(StateDocument::load(bytes), Json::object()) << bytes;
    EXPECT_EQ(StateDocument::load(R"({"a":1})"), (Json{{"a", 1}}));
}

TEST(StateDocument, TheApplicationReadsBackWhatTheHookWrites)
{
    const double now = 1'700'000'123.456789;
    Json root = Json::object();
    const auto start = parseHookEvent(R"({"hook_event_name":"UserPromptSubmit","session_id":"s/1","cwd":"/w/proj","prompt":"Go"})");
    const auto tool = parseHookEvent(
        R"({"hook_event_name":"PostToolUse","session_id":"s/1","tool_name":"Edit","tool_input":{"file_path":"/w/proj/a.cpp"}})");
    foldEvent(root, *start, now);
    foldEvent(root, *tool, now + 0.25);
    const auto decoded = decodeStateFile(StateDocument::serialise(root), 0);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->sessions.size(), 1u);
    const AgentSession& s = decoded->sessions[0];
    EXPECT_EQ(s.id, "s/1");
    EXPECT_EQ(s.project, "proj");
    EXPECT_EQ(s.title, "Go");
    EXPECT_EQ(s.status, AgentStatus::working);
    EXPECT_EQ(s.startedAt, now);
    EXPECT_EQ(s.updatedAt, now + 0.25);
    EXPECT_EQ(s.toolCount, 1);
    EXPECT_EQ(s.files, std::vector<std::string>{"/w/proj/a.cpp"});
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0], (AgentStep{"Editing a.cpp", "pencil", now + 0.25}));
}

} // namespace
} // namespace qv
