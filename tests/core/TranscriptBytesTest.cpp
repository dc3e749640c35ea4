#include "tests/core/TranscriptTesting.h"

#include "core/readers/ByteSearch.h"
#include "core/readers/LineCutter.h"
#include "core/readers/ResultIds.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

using namespace test;
using transcript::CutLine;
using transcript::LineCutter;

TEST(TranscriptBytes, TodaysKeyIsWrittenLikeARecordStamp)
{
    EXPECT_EQ(internetDateTimeText(1741064400.0), "2025-03-04T05:00:00.000Z");
    EXPECT_EQ(internetDateTimeText(1741064400.25), "2025-03-04T05:00:00.250Z");
    EXPECT_EQ(internetDateTimeText(1709251199.9996), "2024-03-01T00:00:00.000Z");
    EXPECT_EQ(internetDateTimeText(-0.25), "1969-12-31T23:59:59.750Z");
    EXPECT_EQ(parseInternetDateTime(internetDateTimeText(1772618400.125)), 1772618400.125);
}

TEST(TranscriptBytes, PatternSearchFindsTheFirstOccurrence)
{
    // Every length and position around the sixteen-byte blocks, against the plain search.
    const transcript::BytePattern key{"\"timestamp\":\"", 9};
    std::mt19937 random(3);
    const std::string alphabet = "\"timestamp:p\"x";
    for (size_t length = 0; length < 80; ++length) {
        for (int round = 0; round < 200; ++round) {
            std::string text(length, ' ');
            for (char& c : text)
                c = alphabet[random() % alphabet.size()];
            if (length >= key.bytes.size() && round % 2 == 0)
                text.replace(random() % (length - key.bytes.size() + 1), key.bytes.size(), key.bytes);
            ASSERT_EQ(transcript::findPattern(text, key), std::string_view(text).find(key.bytes)) << text;
        }
    }
}

std::vector<CutLine> cutAll(LineCutter& cutter, const std::vector<std::string_view>& pieces, std::vector<std::string>& held)
{
    std::vector<CutLine> lines;
    for (std::string_view piece : pieces) {
        cutter.feed(piece, [&](CutLine&& line) {
            held.emplace_back(line.bytes);
            lines.push_back(std::move(line));
        });
    }
    return lines;
}

TEST(TranscriptBytes, CutterHoldsUnfinishedLinesUpToItsLimit)
{
    LineCutter cutter(10, true);
    std::vector<std::string> held;
    const auto lines = cutAll(cutter,
                              {"ab\n\ncd", "ef\n0123456789", "\n", R"(x"tool_use_id":"t1")", R"(yz"tool_use)",
                               "_id\":\"t2\"\nend"},
                              held);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(held[0], "ab");
    EXPECT_EQ(lines[1].size, 0u);
    EXPECT_EQ(held[2], "cdef");
    EXPECT_EQ(held[3], "0123456789");
    EXPECT_FALSE(lines[3].oversized);
    EXPECT_TRUE(lines[4].oversized);
    EXPECT_EQ(lines[4].size, 39u);
    EXPECT_EQ(lines[4].resultIds, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(cutter.unfinishedSize(), 3u);
}

TEST(TranscriptBytes, ResultIdsFoundInPiecesMatchTheWholeLine)
{
    std::string line = "{";
    for (int i = 0; i < 40; ++i)
        line += R"({"type":"tool_result","tool_use_id":"toolu_)" + std::to_string(i) + R"(","content":"x"},)";
    line += R"("tool_use_id":"bad)" "\xFF" R"(","tool_use_id":"never closed)";
    const std::vector<std::string> whole = transcript::resultIds(line);
    ASSERT_EQ(whole.size(), 41u);
    EXPECT_EQ(whole.back(), "bad\xEF\xBF\xBD");

    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        transcript::ResultIdSearch search;
        size_t at = 0;
        while (at < line.size()) {
            const size_t length = std::min<size_t>(line.size() - at, 1 + random() % 40);
            search.feed(std::string_view(line).substr(at, length));
            at += length;
        }
        EXPECT_EQ(search.finish(), whole) << round;
    }
}

TEST(TranscriptBytes, LinesTooLongToHoldAreMeasuredAndSearched)
{
    TranscriptHome home(fixtureMorning + 60);
    const std::string start = jsonLine(userSays("Go", 0)) +
                              jsonLine(assistantSays({toolUse("t1", "Bash", {{"command", "a"}}),
                                                      toolUse("t2", "Bash", {{"command", "b"}}),
                                                      toolUse("t3", "Bash", {{"command", "c"}})},
                                                     1));
    // One result line of 5 MB, written in two parts: t1 in the first, t2's key across the seam.
    std::string huge = R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":")";
    huge += std::string(3'000'000, 'x') + R"("},{"type":"tool_result","tool_use)";
    const std::string path = home.put("-p", "s.jsonl", start + huge, fixtureMorning + 2);
    auto sessions = home.scanner.scan();
    EXPECT_EQ(sessions.at(0).pendingBashSince, fixtureMorning + 1);

    std::string rest = R"(_id":"t2","content":")" + std::string(2'000'000, 'y') + "\"}]}}\n";
    home.append(path, rest, fixtureMorning + 3);
    sessions = home.scanner.scan();
    const transcript::Tail& tail = home.scanner.tails().at(path);
    ASSERT_EQ(tail.lines.size(), 3u);
    EXPECT_TRUE(tail.lines.back().bytes().empty());
    EXPECT_EQ(tail.lines.back().size(), huge.size() + rest.size() - 1);
    EXPECT_EQ(tail.bytes, start.size() - 2 + huge.size() + rest.size() - 1);
    // t1 and t2 were answered; the oldest call still waiting is t3.
    EXPECT_EQ(sessions.at(0).pendingBashText, "Wants to run c");
}

// An assistant message with its input tokens, stamped as written (or not at all).
std::string usageLine(const std::string& id, std::optional<std::string> timestamp, int64_t input)
{
    Json r = assistantSays({textBlock("x")}, 0);
    r["message"]["id"] = id;
    r["message"]["usage"] = {{"input_tokens", input}};
    if (timestamp)
        r["timestamp"] = *timestamp;
    else
        r.erase("timestamp");
    return jsonLine(r);
}

// The input tokens of every message stamped at or after today's key, line by
// line, as anyone would count them.
int64_t plainCountOfInput(const std::string& transcript, const std::string& todayKey)
{
    int64_t input = 0;
    size_t at = 0;
    while (at < transcript.size()) {
        const size_t end = transcript.find('\n', at);
        const Json record = Json::parse(transcript.substr(at, end - at), nullptr, false);
        at = end == std::string::npos ? transcript.size() : end + 1;
        if (record.is_object() && record.value("timestamp", "") >= todayKey)
            input += record["message"]["usage"].value("input_tokens", int64_t{0});
    }
    return input;
}

TEST(TranscriptBytes, TheHeadOfALargeFileCountsOnlyTodaysUsage)
{
    // Five hours west of UTC: today began at 05:00Z.
    constexpr uint64_t window = 2000;
    TranscriptHome home(fixtureMorning + 7200, -5 * 3600, window);
    std::string head = usageLine("before midnight", "2026-03-04T04:59:59.999Z", 1) +
                       usageLine("at midnight", "2026-03-04T05:00:00.000Z", 10) +
                       usageLine("no time", std::nullopt, 1000) +
                       usageLine("cut by the window", "2026-03-04T09:00:00.000Z", 100);
    const std::string last = jsonLine(assistantSays({textBlock("end")}, 1));
    const std::string after = filler(window - 100 - last.size() - 1) + last;
    home.put("-p", "s.jsonl", head + after, fixtureMorning + 7100);
    const auto sessions = home.scanner.scan();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].usage->input, 110);
    EXPECT_EQ(home.scanner.bytesRead(), head.size() + after.size());
}

TEST(TranscriptBytes, TheLineTheWindowCutsCountsOnceWhereverItIsCut)
{
    // Five hours west of UTC: today began at 05:00Z.
    const std::string todayKey = "2026-03-04T05:00:00.000Z";
    const std::string head = usageLine("yesterday", "2026-03-04T04:00:00.000Z", 1) +
                             usageLine("this morning", "2026-03-04T06:00:00.000Z", 10);
    const std::string cut = usageLine("cut", "2026-03-04T09:00:00.000Z", 100);
    const std::string after = filler(300) + usageLine("after", "2026-03-04T10:00:00.000Z", 1000);
    const std::string transcript = head + cut + after;
    const int64_t plain = plainCountOfInput(transcript, todayKey);
    ASSERT_EQ(plain, 1110);

    // Every first byte of the window from the cut line's first to its line feed.
    TranscriptHome home(fixtureMorning + 7200, -5 * 3600);
    home.put("-p", "s.jsonl", transcript, fixtureMorning + 7100);
    for (size_t start = head.size(); start < head.size() + cut.size(); ++start) {
        SCOPED_TRACE(start);
        TranscriptScanner scanner(TranscriptScanner::projectsFolderIn(home.dir.path()), home.clock,
                                  transcript.size() - start);
        const auto sessions = scanner.scan();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].usage->input, plain);
    }

    // A cut line that ends only in a later read, after a read that found no line in the window.
    for (const size_t into : {size_t{0}, size_t{1}, cut.size() / 2, cut.size() - 2}) {
        SCOPED_TRACE(into);
        const std::string unfinished = cut.substr(0, cut.size() - 1);
        TranscriptHome home(fixtureMorning + 7200, -5 * 3600, unfinished.size() - into);
        const std::string path = home.put("-p", "s.jsonl", head + unfinished, fixtureMorning + 7000);
        (void)home.scanner.scan();
        home.append(path, "\n" + after, fixtureMorning + 7100);
        const auto sessions = home.scanner.scan();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].usage->input, plain);
    }
}

} // namespace
} // namespace qv
