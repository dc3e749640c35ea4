#include "tests/core/TranscriptTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace qv {
namespace {

using namespace test;
using transcript::Tail;

constexpr uint64_t sixMiB = 6'291'456;

std::string line(const Json& record)
{
    return jsonLine(record);
}

const Tail& onlyTail(const TranscriptScanner& scanner)
{
    EXPECT_EQ(scanner.tails().size(), 1u);
    return scanner.tails().begin()->second;
}

TEST(TranscriptReading, AppendedBytesAreTheOnlyOnesRead)
{
    TranscriptHome home(fixtureMorning + 60);
    const std::string first = line(userSays("First prompt", 0)) + line(assistantSays({textBlock("Working.")}, 1));
    const std::string path = home.put("-p", "s.jsonl", first, fixtureMorning + 1);
    ASSERT_EQ(home.scanner.scan().at(0).title, "First prompt");
    EXPECT_EQ(home.scanner.bytesRead(), first.size());

    // Rewrite the old bytes in place (same length) and append: only the appended bytes are read.
    std::string rewritten = first;
    rewritten.replace(rewritten.find("First"), 5, "Fixed");
    home.put("-p", "s.jsonl", rewritten, fixtureMorning + 1);
    const std::string more = line(assistantSays({textBlock("Still working.")}, 2));
    home.append(path, more, fixtureMorning + 2);
    const auto sessions = home.scanner.scan();
    EXPECT_EQ(home.scanner.bytesRead(), first.size() + more.size());
    EXPECT_EQ(sessions.at(0).title, "First prompt");
    EXPECT_EQ(sessions.at(0).narration, "Still working.");
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 3u);

    // An unchanged file is not opened again.
    (void)home.scanner.scan();
    EXPECT_EQ(home.scanner.bytesRead(), first.size() + more.size());
}

TEST(TranscriptReading, AnUnfinishedLineWaitsForItsLineFeed)
{
    TranscriptHome home(fixtureMorning + 60);
    const std::string done = line(userSays("Go", 0));
    std::string answer = line(assistantSays({textBlock("Half")}, 1));
    answer.pop_back();
    const std::string path = home.put("-p", "s.jsonl", done + answer.substr(0, 40), fixtureMorning + 1);
    auto sessions = home.scanner.scan();
    EXPECT_EQ(sessions.at(0).narration, "");
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 1u);

    home.append(path, answer.substr(40), fixtureMorning + 2);
    EXPECT_EQ(home.scanner.scan().at(0).narration, "");
    home.append(path, "\n\n\n", fixtureMorning + 3);
    EXPECT_EQ(home.scanner.scan().at(0).narration, "Half");
    // Empty lines make no lines.
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 2u);
    EXPECT_EQ(onlyTail(home.scanner).bytes, done.size() - 1 + answer.size());
}

TEST(TranscriptReading, TheFirstReadOfALargeFileStartsOneWindowBeforeItsEnd)
{
    for (const uint64_t size : {sixMiB, sixMiB + 1}) {
        TranscriptHome home(fixtureMorning + 60);
        const std::string head = line(userSays("Go", 0));
        const std::string tail = line(assistantSays({textBlock("Done.")}, 1));
        const size_t middle = size - head.size() - tail.size();
        const std::string bytes = head + filler(middle - 1) + tail;
        ASSERT_EQ(bytes.size(), size);
        home.put("-p", "s.jsonl", bytes, fixtureMorning + 1);
        const auto sessions = home.scanner.scan();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(home.scanner.bytesRead(), size) << size;
        const Tail& kept = onlyTail(home.scanner);
        if (size == sixMiB) {
            // Read from its first byte: every line is kept.
            EXPECT_EQ(kept.lines.size(), 3u);
            EXPECT_EQ(sessions[0].title, "Go");
        } else {
            // Read from byte 1: the cut prompt line is dropped.
            EXPECT_EQ(kept.lines.size(), 2u);
            EXPECT_EQ(sessions[0].title, "Claude session");
        }
        EXPECT_EQ(kept.offset, size);
    }
}

TEST(TranscriptReading, TheWindowKeepsTheNewestLines)
{
    TranscriptHome home(fixtureMorning + 60, 0, 1000);
    const std::string path = home.put("-p", "s.jsonl", filler(400) + filler(400) + filler(400), fixtureMorning + 1);
    (void)home.scanner.scan();
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 2u);
    EXPECT_EQ(onlyTail(home.scanner).bytes, 800u);

    // A line larger than the window is kept alone.
    home.append(path, filler(3000), fixtureMorning + 2);
    (void)home.scanner.scan();
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 1u);
    EXPECT_EQ(onlyTail(home.scanner).bytes, 3000u);
    home.append(path, filler(100), fixtureMorning + 3);
    (void)home.scanner.scan();
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 1u);
    EXPECT_EQ(onlyTail(home.scanner).bytes, 100u);
}

TEST(TranscriptReading, UsageOfLinesThatLeaveTheWindowStillCounts)
{
    TranscriptHome home(fixtureMorning + 60, 0, 1000);
    Json counted = assistantSays({textBlock("x")}, 1);
    counted["message"]["id"] = "msg_early";
    counted["message"]["usage"] = {{"input_tokens", 7}};
    const std::string path = home.put("-p", "s.jsonl", line(userSays("Go", 0)) + line(counted), fixtureMorning + 1);
    EXPECT_EQ(home.scanner.scan().at(0).usage->input, 7);
    counted["message"]["id"] = "msg_dropped";
    counted["message"]["usage"] = {{"input_tokens", 50}};
    home.append(path, line(counted) + filler(2000) + line(assistantSays({textBlock("end")}, 3)), fixtureMorning + 2);
    const auto sessions = home.scanner.scan();
    EXPECT_EQ(sessions.at(0).usage->input, 57);
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 1u);
}

TEST(TranscriptReading, AShrunkFileIsReadAgainButKeepsItsUsage)
{
    TranscriptHome home(fixtureMorning + 60);
    Json counted = assistantSays({textBlock("Old")}, 1);
    counted["message"]["id"] = "msg_old";
    counted["message"]["usage"] = {{"input_tokens", 100}};
    const std::string path = home.put("-p", "s.jsonl", line(userSays("Old prompt with a long text", 0)) + line(counted),
                                      fixtureMorning + 1);
    (void)home.scanner.scan();
    counted["message"]["id"] = "msg_new";
    counted["message"]["usage"] = {{"input_tokens", 5}};
    counted["message"]["content"] = Json::array({textBlock("New")});
    home.put("-p", "s.jsonl", line(userSays("New", 0)) + line(counted), fixtureMorning + 2);
    const auto sessions = home.scanner.scan();
    EXPECT_EQ(sessions.at(0).title, "New");
    EXPECT_EQ(sessions.at(0).narration, "New");
    EXPECT_EQ(sessions.at(0).usage->input, 105);
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 2u);
}

TEST(TranscriptReading, AFilePutInThePlaceOfAnotherIsReadFromItsStart)
{
    TranscriptHome home(fixtureMorning + 60);
    const std::string path = home.put("-p", "s.jsonl", line(userSays("Old", 0)), fixtureMorning + 1);
    (void)home.scanner.scan();
    // A longer file renamed over the old one: reading on from the old offset would cut its first line.
    home.put("-p", "s.jsonl.new", line(userSays("Replaced prompt", 0)) + line(assistantSays({textBlock("ok")}, 1)),
             fixtureMorning + 2);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    const auto sessions = home.scanner.scan();
    EXPECT_EQ(sessions.at(0).title, "Replaced prompt");
    EXPECT_EQ(onlyTail(home.scanner).lines.size(), 2u);
}

TEST(TranscriptReading, ATouchedFileWithoutNewBytesKeepsItsSummary)
{
    TranscriptHome home(fixtureMorning + 60);
    const std::string path = home.put("-p", "s.jsonl", line(userSays("Go", 0)), fixtureMorning + 1);
    (void)home.scanner.scan();
    setModified(path, fixtureMorning + 30);
    (void)home.scanner.scan();
    EXPECT_EQ(onlyTail(home.scanner).parsed->stamp, fixtureMorning + 1);

    // A file that never gave a summary is summarised again.
    const std::string other = home.put("-q", "t.jsonl", line({{"type", "summary"}, {"summary", "x"}}), fixtureMorning + 1);
    EXPECT_EQ(home.scanner.scan().size(), 1u);
    setModified(other, fixtureMorning + 30);
    EXPECT_EQ(home.scanner.scan().size(), 1u);
    EXPECT_FALSE(home.scanner.tails().at(other).parsed);
}

TEST(TranscriptReading, WhichFilesAreRead)
{
    TranscriptHome home(fixtureMorning + 3600);
    const double recent = fixtureMorning + 3000;
    const std::string prompt = line(userSays("Go", 0));
    home.put("-a", "one.jsonl", prompt, recent);
    home.put("-a", "two.JSONL", prompt, recent);
    home.put("-a", "three.json", prompt, recent);
    home.put("-a", "deeper/four.jsonl", prompt, recent);
    home.put("-b", ".hidden.jsonl", prompt, recent);
    const std::string old = home.put("-b", "old.jsonl", prompt, fixtureMorning + 1800);
    home.dir.write(".claude/projects/loose.jsonl", prompt);
    // Neither a folder nor a pipe named like a transcript is read (a pipe would block).
    home.dir.makeFolder(".claude/projects/-a/folder.jsonl/inner");
    ASSERT_EQ(::mkfifo((home.dir / ".claude/projects/-a/pipe.jsonl").c_str(), 0600), 0);
    auto sessions = home.scanner.scan();
    std::vector<std::string> ids;
    for (const auto& tail : home.scanner.tails())
        ids.push_back(tail.first.substr(tail.first.rfind('/') + 1));
    EXPECT_EQ(ids, (std::vector<std::string>{"folder.jsonl", "one.jsonl", "pipe.jsonl", ".hidden.jsonl"}));
    EXPECT_EQ(sessions.size(), 2u);

    // A file seen before and now exactly one horizon old is forgotten with its state.
    setModified(old, fixtureMorning + 1801);
    EXPECT_EQ(home.scanner.scan().size(), 3u);
    home.clock.set(fixtureMorning + 1801 + 1800);
    (void)home.scanner.scan();
    EXPECT_FALSE(home.scanner.tails().contains(old));

    // Without a projects folder nothing is reported and everything is forgotten.
    home.dir.write(".claude/gone", "");
    std::filesystem::rename(home.dir / ".claude/projects", home.dir / ".claude/elsewhere");
    EXPECT_TRUE(home.scanner.scan().empty());
    EXPECT_TRUE(home.scanner.tails().empty());
}

TEST(TranscriptReading, CurrentAgesSessionsWithoutReadingFiles)
{
    TranscriptHome home(fixtureMorning + 10);
    const std::string path = home.put("-p", "s.jsonl", line(userSays("Go", 0)), fixtureMorning + 1);
    EXPECT_TRUE(home.scanner.current()->empty());
    EXPECT_EQ(home.scanner.scan().at(0).status, AgentStatus::working);
    std::filesystem::remove(path);
    home.clock.set(fixtureMorning + 1 + 301);
    const auto later = home.scanner.current();
    ASSERT_EQ(later->size(), 1u);
    EXPECT_EQ((*later)[0].status, AgentStatus::idle);
    EXPECT_TRUE(home.scanner.scan().empty());
}

} // namespace
} // namespace qv
