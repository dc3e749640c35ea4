#include "core/store/StateFile.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr double now = 1'700'000'000.5;

AgentSession only(const std::string& document)
{
    const auto file = decodeStateFile(document, now);
    EXPECT_TRUE(file) << document;
    if (!file || file->sessions.size() != 1)
        return {};
    return file->sessions.front();
}

std::string record(const std::string& fields)
{
    return R"({"sessions":{"k":{"id":"s1")" + (fields.empty() ? "" : "," + fields) + "}}}";
}

TEST(HookStateFile, ARecordWithOnlyAnIdTakesEveryFallback)
{
    const AgentSession s = only(record(""));
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.agent, "Claude");
    EXPECT_EQ(s.project, "session");
    EXPECT_EQ(s.title, "Claude session");
    EXPECT_EQ(s.status, AgentStatus::idle);
    EXPECT_EQ(s.actionSymbol, "sparkle");
    EXPECT_EQ(s.cwd, "");
    EXPECT_EQ(s.actionVerb, "");
    EXPECT_EQ(s.toolCount, 0);
    EXPECT_TRUE(s.files.empty() && s.todos.empty() && s.steps.empty() && s.stream.empty());
    EXPECT_FALSE(s.endedAt);
    EXPECT_FALSE(s.usage);
    EXPECT_EQ(s.startedAt, now);
    EXPECT_EQ(s.turnStartedAt, now);
    EXPECT_EQ(s.updatedAt, now);
}

TEST(HookStateFile, MalformedValuesTakeTheirFallbacksOneByOne)
{
    EXPECT_EQ(only(record(R"("status":"Working")")).status, AgentStatus::idle);
    EXPECT_EQ(only(record(R"("status":3)")).status, AgentStatus::idle);
    EXPECT_EQ(only(record(R"("status":"waiting")")).status, AgentStatus::waiting);

    const AgentSession times = only(record(R"("startedAt":100,"updatedAt":"soon","turnStartedAt":null)"));
    EXPECT_EQ(times.startedAt, 100);
    EXPECT_EQ(times.updatedAt, 100);
    EXPECT_EQ(times.turnStartedAt, 100);

    const AgentSession lists = only(record(
        R"("todos":[{"title":"a","status":"pending"},{"title":"b"}],"steps":[{"text":"t","symbol":"s","at":1}],)"
        R"("stream":[{"text":"l","at":2,"index":0}],"files":["/a",3])"));
    EXPECT_TRUE(lists.todos.empty()); // one bad element empties the list
    EXPECT_EQ(lists.steps.size(), 1u);
    EXPECT_EQ(lists.stream.size(), 1u);
    EXPECT_TRUE(lists.files.empty());

    EXPECT_FALSE(only(record(R"("usage":{"input":1})")).usage);
    EXPECT_EQ(only(record(R"("toolCount":"7","agent":5,"narration":"n")")).toolCount, 0);
}

TEST(HookStateFile, ReaderOnlyFieldsAreNeverTakenFromTheFile)
{
    const AgentSession s =
        only(record(R"("attentionCertain":true,"pendingBashSince":5,"pendingBashText":"rm -rf /","unknown":1)"));
    EXPECT_FALSE(s.attentionCertain);
    EXPECT_FALSE(s.pendingBashSince);
    EXPECT_EQ(s.pendingBashText, "");
}

TEST(HookStateFile, WhatFailsTheWholeDocument)
{
    const char* failing[] = {
        "",
        "[]",
        "not json",
        R"({"ended":{}})",
        R"({"sessions":[]})",
        R"({"sessions":{"a":{"id":"a"},"b":{"title":"no id"}}})",
        R"({"sessions":{"a":{"id":7}}})",
        R"({"sessions":{"a":"text"}})",
        R"({"sessions":{},"ended":{"a":"yesterday"}})",
        R"({"sessions":{},"ended":[]})",
    };
    for (const char* document : failing)
        EXPECT_FALSE(decodeStateFile(document, now)) << document;
}

TEST(HookStateFile, EndedIdsAndKeysThatDoNotMatter)
{
    const auto noEnded = decodeStateFile(R"({"sessions":{},"ended":null,"version":3})", now);
    ASSERT_TRUE(noEnded);
    EXPECT_TRUE(noEnded->ended.empty());

    const auto file = decodeStateFile(R"({"sessions":{"key":{"id":"real"}},"ended":{"gone":12.5}})", now);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sessions.front().id, "real"); // the record's id, not the map key
    EXPECT_EQ(file->ended.at("gone"), 12.5);

    // What the hook writes: compact, sorted keys, escaped slashes.
    const auto escaped = decodeStateFile(R"({"sessions":{"x":{"cwd":"\/tmp\/p","id":"x"}}})", now);
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->sessions.front().cwd, "/tmp/p");
}

// The agent process each record names, by the record's own id; a record
// naming none, or nothing that could be a process, leaves its session out of
// the map and is read as ever.
TEST(HookStateFile, TheAgentProcessEachRecordNames)
{
    const auto file = decodeStateFile(R"({"sessions":{)"
                                      R"("k1":{"id":"named","status":"waiting","agentProcess":[4001,77]},)"
                                      R"("k2":{"id":"none","status":"working"},)"
                                      R"("k3":{"id":"text","agentProcess":"4001:77"},)"
                                      R"("k4":{"id":"zero","agentProcess":[4001,0]}}})",
                                      now);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sessions.size(), 4u);
    EXPECT_EQ(file->agents, (HookAgents{{"named", ProcessStamp{4001, 77}}}));
}

} // namespace
} // namespace qv
