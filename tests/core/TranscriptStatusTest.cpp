#include "core/readers/ToolCalls.h"
#include "core/readers/TranscriptSummary.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using json::Json;
using transcript::Parsed;
using transcript::Pending;
using transcript::RecordType;

constexpr double stamp = 1000; // the file's modification date

Pending pendingCall(const std::string& name, const Json& input, double at)
{
    const transcript::ToolCall call = transcript::toolCall(name, "id", input);
    return Pending{call.name, at, call.ask, call.shellAsk, call.inBackground};
}

Parsed parsedWith(RecordType lastType, std::optional<std::string> stop, std::vector<Pending> pending = {})
{
    Parsed parsed;
    parsed.base.id = "s";
    parsed.base.actionSymbol = "sparkle";
    parsed.base.steps = {{"Newest step", "terminal", 990}, {"Older step", "doc.text", 980}};
    parsed.stamp = stamp;
    parsed.lastType = lastType;
    parsed.stop = std::move(stop);
    parsed.currentTool = ToolText::Description{"Reading", "login.ts", "doc.text"};
    parsed.pending = std::move(pending);
    return parsed;
}

TEST(TranscriptStatus, StatusAtTheTimeBoundaries)
{
    const Pending read = pendingCall("Read", {{"file_path", "/src/login.ts"}}, stamp);
    const Pending ask = pendingCall("AskUserQuestion", Json::object(), stamp);
    const Pending olderWrite = pendingCall("Write", {{"file_path", "/src/a.txt"}}, stamp - 10);
    const Pending newerEdit = pendingCall("Edit", {{"file_path", "/src/b.txt"}}, stamp - 5);
    const Pending task = pendingCall("Task", {{"description", "Explore"}}, stamp - 5000);
    Parsed injected = parsedWith(RecordType::user, std::nullopt);
    injected.lastInjected = true;
    Parsed noTool = parsedWith(RecordType::assistant, std::nullopt);
    noTool.currentTool.reset();

    const struct {
        const char* name;
        Parsed parsed;
        double quiet;
        AgentStatus status;
        std::string verb, object, symbol, attention;
        bool certain;
    } cases[] = {
        {"end of turn, whatever waits", parsedWith(RecordType::assistant, "end_turn", {read}), 100, AgentStatus::done,
         "Finished", "", "checkmark", "", false},
        {"stop sequence", parsedWith(RecordType::assistant, "stop_sequence"), 1, AgentStatus::done, "Finished", "",
         "checkmark", "", false},
        {"read pending 16 s", parsedWith(RecordType::assistant, "tool_use", {read}), 16, AgentStatus::waiting, "", "",
         "hand.raised", "Wants to read login.ts", false},
        {"read pending 15 s", parsedWith(RecordType::assistant, "tool_use", {read}), 15, AgentStatus::working,
         "Reading", "login.ts", "doc.text", "", false},
        {"question 2.5 s", parsedWith(RecordType::assistant, std::nullopt, {ask}), 2.5, AgentStatus::waiting, "", "",
         "hand.raised", "Has a question for you", true},
        {"question 2 s", parsedWith(RecordType::assistant, std::nullopt, {ask}), 2, AgentStatus::working, "Reading",
         "login.ts", "doc.text", "", false},
        {"older of two expired calls", parsedWith(RecordType::assistant, std::nullopt, {newerEdit, olderWrite}), 20,
         AgentStatus::waiting, "", "", "hand.raised", "Wants to write a.txt", false},
        {"a call that never asks", parsedWith(RecordType::assistant, std::nullopt, {task}), 10, AgentStatus::working,
         "Reading", "login.ts", "doc.text", "", false},
        {"prompt, quiet 299 s", parsedWith(RecordType::user, std::nullopt), 299, AgentStatus::working, "Thinking", "",
         "sparkle", "", false},
        {"prompt, quiet 301 s", parsedWith(RecordType::user, std::nullopt), 301, AgentStatus::idle, "", "", "sparkle",
         "", false},
        {"result with a call pending, quiet 301 s", parsedWith(RecordType::user, std::nullopt, {task}), 301,
         AgentStatus::working, "Reading", "login.ts", "doc.text", "", false},
        {"assistant, quiet 599 s", parsedWith(RecordType::assistant, std::nullopt), 599, AgentStatus::working, "Reading",
         "login.ts", "doc.text", "", false},
        {"assistant without a tool", noTool, 10, AgentStatus::working, "Thinking", "", "sparkle", "", false},
        {"assistant, quiet 601 s", parsedWith(RecordType::assistant, std::nullopt), 601, AgentStatus::idle, "", "",
         "sparkle", "", false},
        {"injected, quiet 90 s", injected, 90, AgentStatus::working, "Thinking", "", "sparkle", "", false},
        {"injected, quiet 91 s", injected, 91, AgentStatus::done, "Finished", "", "checkmark", "", false},
    };
    for (const auto& c : cases) {
        const AgentSession s = c.parsed.session(stamp + c.quiet);
        EXPECT_EQ(s.status, c.status) << c.name;
        EXPECT_EQ(s.actionVerb, c.verb) << c.name;
        EXPECT_EQ(s.actionObject, c.object) << c.name;
        EXPECT_EQ(s.actionSymbol, c.symbol) << c.name;
        EXPECT_EQ(s.attention, c.attention) << c.name;
        EXPECT_EQ(s.attentionCertain, c.certain) << c.name;
    }
}

TEST(TranscriptStatus, WorkingAfterAnAssistantRecordDropsTheNewestStep)
{
    // That step is the action the card already shows.
    const Parsed afterAssistant = parsedWith(RecordType::assistant, std::nullopt);
    EXPECT_EQ(afterAssistant.session(stamp + 1).steps.size(), 1u);
    EXPECT_EQ(afterAssistant.session(stamp + 1).steps[0].text, "Older step");
    EXPECT_EQ(afterAssistant.session(stamp + 700).steps.size(), 2u);
    EXPECT_EQ(parsedWith(RecordType::user, std::nullopt).session(stamp + 1).steps.size(), 2u);
}

TEST(TranscriptStatus, PendingShellCommand)
{
    const Pending background = pendingCall("Bash", {{"command", "serve"}, {"run_in_background", true}}, stamp - 30);
    const Pending older = pendingCall("Bash", {{"command", "make"}, {"run_in_background", false}}, stamp - 20);
    const Pending newer = pendingCall("Bash", {{"command", "ls"}, {"description", "List files"}}, stamp - 10);
    const Pending oddFlag = pendingCall("Bash", {{"command", "top"}, {"run_in_background", "yes"}}, stamp - 5);

    const auto shellOf = [](const Parsed& parsed, double now) {
        const AgentSession s = parsed.session(now);
        return std::pair{s.pendingBashSince, s.pendingBashText};
    };
    const auto since = [](double at) { return std::optional<double>(at); };
    EXPECT_EQ(shellOf(parsedWith(RecordType::assistant, std::nullopt, {newer, older, background}), stamp + 1),
              std::pair(since(stamp - 20), std::string("Wants to run make")));
    EXPECT_EQ(shellOf(parsedWith(RecordType::assistant, std::nullopt, {newer, background}), stamp + 1),
              std::pair(since(stamp - 10), std::string("Wants to list files")));
    EXPECT_EQ(shellOf(parsedWith(RecordType::assistant, std::nullopt, {oddFlag}), stamp + 1),
              std::pair(since(stamp - 5), std::string("Wants to run top")));
    EXPECT_EQ(shellOf(parsedWith(RecordType::assistant, std::nullopt, {background}), stamp + 1),
              std::pair(std::optional<double>(), std::string()));
    // Idle sessions still report it; done and waiting ones do not.
    EXPECT_EQ(shellOf(parsedWith(RecordType::assistant, std::nullopt, {older}), stamp + 700).first, since(stamp - 20));
    EXPECT_FALSE(shellOf(parsedWith(RecordType::assistant, "end_turn", {older}), stamp + 1).first);
    const Pending read = pendingCall("Read", {{"file_path", "/a"}}, stamp - 100);
    EXPECT_FALSE(shellOf(parsedWith(RecordType::assistant, std::nullopt, {older, read}), stamp + 1).first);
}

} // namespace
} // namespace qv
