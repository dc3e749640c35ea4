#include "hook/TranscriptInterruption.h"
#include "hook/TranscriptWindow.h"
#include "tests/core/TranscriptTesting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qv {
namespace {

using test::assistantSays;
using test::fixtureMorning;
using test::jsonLine;
using test::textBlock;
using test::userSays;

constexpr const char* forToolUse = "[Request interrupted by user for tool use]";
constexpr const char* plain = "[Request interrupted by user]";

const std::string prompt = jsonLine(userSays("Deploy it", 0));
const std::string call =
    jsonLine(assistantSays({test::toolUse("toolu_1", "Bash", {{"command", "sleep 400; echo done"}})}, 1, "tool_use"));
const std::string refused = jsonLine(
    userSays({{{"type", "tool_result"}, {"tool_use_id", "toolu_1"}, {"is_error", true}, {"content", "No"}}}, 21));
const std::string noTurn = R"({"type":"last-prompt","lastPrompt":"Deploy it"})"
                           "\n"
                           R"({"type":"system","subtype":"x","timestamp":"2026-03-04T10:00:03.000Z"})"
                           "\n";

std::string notice(const char* text, std::optional<double> at)
{
    return jsonLine(userSays({textBlock(text)}, at));
}

std::string sidechain(test::Json record)
{
    record["isSidechain"] = true;
    return jsonLine(record);
}

// The interruption as the application's transcript reader sees it: the turn
// has ended at the notice's time. Read a second after the file last changed,
// when no quiet period has yet ended a turn.
std::optional<double> asTheReaderSeesIt(const std::string& lines)
{
    constexpr double modified = fixtureMorning + 400;
    test::TranscriptHome home(modified + 1);
    home.put("-home-ann-src-app", "session-1.jsonl", lines, modified);
    const auto sessions = home.scanner.scan();
    if (sessions.size() != 1 || sessions[0].status != AgentStatus::idle)
        return std::nullopt;
    return sessions[0].endedAt;
}

// The helper must read an interruption exactly where the application does,
// or keep-awake and the scene would disagree on whether the agent works.
TEST(TranscriptInterruption, ReadWhereTheTranscriptReaderReadsIt)
{
    const std::string interrupted = test::transcriptFixture("interrupted.jsonl");
    const struct {
        const char* what;
        std::string lines;
        std::optional<double> expected;
    } cases[] = {
        {"Esc during a command, as Claude Code records it", interrupted, fixtureMorning + 320.001},
        {"Esc at an approval prompt", prompt + call + refused + notice(forToolUse, 21), fixtureMorning + 21},
        {"Esc while the answer streams",
         prompt + jsonLine(assistantSays({textBlock("Let me")}, 1)) + notice(plain, 2), fixtureMorning + 2},
        {"records of no turn after the notice", prompt + notice(plain, 2) + noTurn, fixtureMorning + 2},
        {"a broken line after the notice", prompt + notice(plain, 2) + "{\"type\":\"user\",\n", fixtureMorning + 2},
        {"a subagent's record after the notice",
         prompt + notice(plain, 2) + sidechain(assistantSays({textBlock("Sub")}, 3)), fixtureMorning + 2},
        {"the next prompt after the notice", interrupted + jsonLine(userSays("Try the dry run", 330)), std::nullopt},
        {"the agent goes on after the notice",
         prompt + notice(plain, 2) + jsonLine(assistantSays({textBlock("Going on")}, 3)), std::nullopt},
        {"a subagent interrupted, the session's turn going on",
         prompt + call + sidechain(userSays({textBlock(plain)}, 5)), std::nullopt},
        {"the words typed as a prompt", prompt + jsonLine(userSays(plain, 2)), std::nullopt},
        {"a notice without a time", prompt + notice(plain, std::nullopt), std::nullopt},
        {"a turn that finished", test::transcriptFixture("finished.jsonl"), std::nullopt},
        {"a turn that works", test::transcriptFixture("working.jsonl"), std::nullopt},
        {"a command that runs", prompt + call, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interruptionIn(c.lines), c.expected) << c.what;
        EXPECT_EQ(asTheReaderSeesIt(c.lines), c.expected) << c.what << " (the transcript reader)";
    }
}

TEST(TranscriptInterruption, ReadsTheEndOfARegularFileOnly)
{
    test::TempDir dir;
    const std::string interrupted = test::transcriptFixture("interrupted.jsonl");
    std::string big = interrupted;
    while (big.size() < 2 * transcriptPeekBytes)
        big += test::filler(4000);
    big += notice(plain, 500);
    dir.write("big.jsonl", big);
    EXPECT_EQ(interruptedAt(dir / "big.jsonl"), fixtureMorning + 500);

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    dir.makeFolder("folder");
    for (const std::string& path : {dir / "fifo", dir / "folder", dir / "missing", std::string("/dev/zero")})
        EXPECT_EQ(interruptedAt(path), std::nullopt) << path;
}

} // namespace
} // namespace qv
