#include "hook/TranscriptPeek.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qv {
namespace {

using json::Json;

std::string assistant(const std::string& contentJson)
{
    return R"({"type":"assistant","message":{"content":)" + contentJson + "}}\n";
}

std::string text(const std::string& words)
{
    return R"({"type":"text","text":)" + Json(words).dump() + "}";
}

const std::string toolUse = R"({"type":"tool_use","name":"Bash","input":{}})";

TEST(TranscriptPeek, FindsTheNewestTitleAndNarration)
{
    using Found = std::pair<std::optional<std::string>, std::optional<std::string>>;
    const struct {
        std::string lines;
        Found expected;
    } cases[] = {
        {assistant("[" + text("Earlier words") + "," + text("Last words") + "," + toolUse + "]"), {std::nullopt, "Last words"}},
        {assistant("[" + text("Older reply") + "]") + assistant("[" + text("Older text") + "," + text("   ") + "]"),
         {std::nullopt, "Older reply"}},
        {assistant("[" + text("Older reply") + "]") + assistant("[" + toolUse + "]"), {std::nullopt, "Older reply"}},
        {R"({"type":"summary","summary":"From summary"})" "\n" R"({"type":"custom-title","customTitle":"Custom"})" "\n",
         {"Custom", std::nullopt}},
        {R"({"type":"summary","summary":"Plain","agentName":"Agent name"})" "\n", {"Agent name", std::nullopt}},
        {R"({"type":"summary","summary":"Real"})" "\n" + assistant("[" + text(R"(The word "summary" here)") + "]"),
         {"Real", R"(The word "summary" here)"}},
        {R"({"type":"summary","summary":"Older"})" "\n" R"({"type":"agent-name","agentName":7,"summary":"x"})" "\n",
         {"Older", std::nullopt}},
        {"not json \"assistant\"\n\n\n" + assistant(R"("just a string")"), {std::nullopt, std::nullopt}},
        {assistant("[" + text("# Heading line") + "]"), {std::nullopt, "Heading line"}},
    };
    for (const auto& c : cases) {
        const TranscriptFindings found = findInTranscript(c.lines);
        EXPECT_EQ(found.title, c.expected.first) << c.lines;
        EXPECT_EQ(found.narration, c.expected.second) << c.lines;
    }
}

TEST(TranscriptPeek, ReadsOnlyTheLastWindowOfABigTranscript)
{
    test::TempDir dir;
    const std::string early = R"({"type":"custom-title","customTitle":"Too early"})" "\n";
    const std::string filler = R"({"type":"user","message":"x"})" "\n";
    std::string body = early;
    while (body.size() < 3 * transcriptPeekBytes)
        body += filler;
    body += assistant("[" + text("Final words") + "]");
    dir.write("big.jsonl", body);
    const TranscriptFindings found = readTranscript(dir / "big.jsonl");
    EXPECT_EQ(found.narration, "Final words");
    EXPECT_EQ(found.title, std::nullopt);

    // The same title inside the window is found.
    dir.write("small.jsonl", early + filler + assistant("[" + text("Words") + "]"));
    EXPECT_EQ(readTranscript(dir / "small.jsonl").title, "Too early");
}

TEST(TranscriptPeek, AWindowStartingInsideACharacterGivesNothing)
{
    test::TempDir dir;
    const std::string tail = assistant("[" + text("Final words") + "]");
    // The window's first byte is the last byte of a three-byte character.
    std::string body = "€" + std::string(transcriptPeekBytes - tail.size() - 2, 'a') + "\n" + tail;
    ASSERT_EQ(body.size() - transcriptPeekBytes, 2u);
    dir.write("cut.jsonl", body);
    EXPECT_EQ(readTranscript(dir / "cut.jsonl").narration, std::nullopt);
    dir.write("whole.jsonl", body.substr(3)); // the same lines starting on a character boundary
    EXPECT_EQ(readTranscript(dir / "whole.jsonl").narration, "Final words");
}

TEST(TranscriptPeek, AnythingButARegularFileGivesNothingWithoutWaiting)
{
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    dir.makeFolder("folder");
    dir.write("empty.jsonl", "");
    for (const std::string& path : {dir / "fifo", dir / "folder", dir / "missing", std::string("/dev/zero"), dir / "empty.jsonl"}) {
        const TranscriptFindings found = readTranscript(path);
        EXPECT_FALSE(found.title || found.narration) << path;
    }
    EXPECT_FALSE(readTranscript(std::nullopt).narration);
}

TEST(TranscriptPeek, AddStepKeepsTheEightNewestAndRefreshesARepeat)
{
    Json record = Json::object();
    for (int i = 0; i < 10; ++i)
        addStep(record, "Step " + std::to_string(i), "terminal", i);
    ASSERT_EQ(record.at("steps").size(), maxSteps);
    EXPECT_EQ(record.at("steps")[0].at("text"), "Step 9");
    EXPECT_EQ(record.at("steps")[7].at("text"), "Step 2");

    addStep(record, "Step 9", "pencil", 20);
    EXPECT_EQ(record.at("steps")[0], (Json{{"text", "Step 9"}, {"symbol", "terminal"}, {"at", 20}}));
    addStep(record, "Step 8", "pencil", 21); // the second step's text starts a new step
    EXPECT_EQ(record.at("steps")[0].at("text"), "Step 8");
    EXPECT_EQ(record.at("steps")[1].at("text"), "Step 9");

    Json odd = {{"steps", "not a list"}};
    addStep(odd, "", "x", 1);
    EXPECT_EQ(odd.at("steps"), "not a list");
    addStep(odd, "Reading", "doc.text", 2);
    EXPECT_EQ(odd.at("steps"), Json::array({{{"text", "Reading"}, {"symbol", "doc.text"}, {"at", 2}}}));
}

} // namespace
} // namespace qv
