#include "core/readers/CodexReader.h"

#include "core/readers/LiveReaders.h"
#include "tests/core/CodexLogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace qv {
namespace {

using namespace qv::test::codexlog;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr double dayStart = 1'773'100'800; // 2026-03-10T00:00:00Z
constexpr double noon = dayStart + 12 * 3600;

void setModified(const std::string& path, double t)
{
    const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A log of one prompt; prompts of equal length give files of equal size.
std::string promptLog(std::string_view prompt, double at = noon - 60)
{
    return joined({R"({"type":"session_meta","payload":{"cwd":"/work/app"}})", user(at, prompt)});
}

class CodexReaderScan : public testing::Test {
protected:
    // Writes a log into the folder of `daysAgo` days before today, modified
    // `age` seconds ago; returns its path.
    std::string writeLog(int daysAgo, const std::string& name, const std::string& text, double age = 60)
    {
        const LocalDate date = civilFromDays(daysFromCivil(clock.localDate(clock.now())) - daysAgo);
        const std::string relative =
            fmt::format("sessions/{:04}/{:02}/{:02}/{}", date.year, date.month, date.day, name);
        dir.write(relative, text);
        setModified(dir / relative, clock.now() - age);
        return dir / relative;
    }

    // Rewrites a file in place and gives it back its modification time, so that
    // its stamp (time, size, inode) does not change.
    void rewriteKeepingStamp(const std::string& path, const std::string& text)
    {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        dir.write(std::filesystem::relative(path, dir.path()).string(), text);
        setModified(path, static_cast<double>(before.st_mtim.tv_sec));
    }

    std::vector<std::string> scannedIDs()
    {
        std::vector<std::string> ids;
        for (const AgentSession& s : reader.scan())
            ids.push_back(s.id);
        return ids;
    }

    std::vector<std::string> scannedTitles()
    {
        std::vector<std::string> titles;
        for (const AgentSession& s : reader.scan())
            titles.push_back(s.title);
        return titles;
    }

    test::TempDir dir;
    test::ManualClock clock{noon};
    CodexReader reader{dir.path(), clock};
};

TEST_F(CodexReaderScan, ReadsTheLastSevenDayFoldersWithinTheHorizon)
{
    const struct {
        int daysAgo;
        double age;
        const char* id;
    } logs[] = {
        {0, 60, "today"},        {0, 1799, "almost-stale"}, {0, 1800, "stale"},
        {1, 600, "yesterday"},   {1, 1860, "half-hour-old"}, {6, 60, "six-days-ago"},
        {7, 60, "seven-days-ago"},
    };
    for (const auto& log : logs)
        writeLog(log.daysAgo, std::string(log.id) + ".jsonl", promptLog("Go"), log.age);

    const std::vector<std::string> ids = scannedIDs();
    // Today's folder first, then the older days.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_THAT(std::vector(ids.begin(), ids.begin() + 2), testing::UnorderedElementsAre("today", "almost-stale"));
    EXPECT_EQ(ids[2], "yesterday");
    EXPECT_EQ(ids[3], "six-days-ago");
}

TEST_F(CodexReaderScan, OnlyLogFileNamesAreRead)
{
    for (const char* name : {"a.json", "b.JSONL", "c_d.jsonl", ".jsonl", "e.jsonl.bak", "ok.jsonl"})
        writeLog(0, name, promptLog("Go"));
    EXPECT_THAT(scannedIDs(), ElementsAre("ok"));
}

TEST_F(CodexReaderScan, PipesNamedLikeItsFilesDoNotBlockTheScan)
{
    const std::filesystem::path folder = std::filesystem::path(writeLog(0, "ok.jsonl", promptLog("Go"))).parent_path();
    ASSERT_EQ(::mkfifo((folder / "pipe.jsonl").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folder / "folder.jsonl"));
    ASSERT_EQ(::mkfifo((dir / "session_index.jsonl").c_str(), 0600), 0);
    for (const char* name : {"pipe.jsonl", "folder.jsonl"})
        setModified(folder / name, clock.now() - 60);
    EXPECT_THAT(scannedIDs(), ElementsAre("ok"));
    EXPECT_THAT(scannedTitles(), ElementsAre("Go"));
}

TEST_F(CodexReaderScan, UnchangedFileIsNotParsedAgain)
{
    const std::string path = writeLog(0, "s.jsonl", promptLog("Alpha prompt"));
    EXPECT_THAT(scannedTitles(), ElementsAre("Alpha prompt"));

    // Same stamp, other bytes: the cached parse stands.
    rewriteKeepingStamp(path, promptLog("Bravo prompt"));
    EXPECT_THAT(scannedTitles(), ElementsAre("Alpha prompt"));

    setModified(path, clock.now() - 30);
    EXPECT_THAT(scannedTitles(), ElementsAre("Bravo prompt"));
}

// Pads the shorter of two logs with a line of blanks, which no parse uses, so
// that both have the same size.
void equalSizes(std::string& a, std::string& b)
{
    std::string& shorter = a.size() < b.size() ? a : b;
    const size_t longer = std::max(a.size(), b.size());
    if (shorter.size() < longer)
        shorter += std::string(longer - shorter.size() - 1, ' ') + "\n";
}

TEST_F(CodexReaderScan, FileWithoutSessionIsNotParsedAgainUntilItChanges)
{
    std::string useless = joined({taskStarted(noon - 90), taskComplete(noon - 80)});
    std::string useful = promptLog("Now it has a prompt");
    equalSizes(useless, useful);
    const std::string path = writeLog(0, "s.jsonl", useless);
    EXPECT_THAT(scannedIDs(), IsEmpty());

    rewriteKeepingStamp(path, useful);
    EXPECT_THAT(scannedIDs(), IsEmpty());

    setModified(path, clock.now() - 30);
    EXPECT_THAT(scannedIDs(), ElementsAre("s"));
}

TEST_F(CodexReaderScan, LeavingTheHorizonDropsTheCacheEntry)
{
    const std::string path = writeLog(1, "s.jsonl", promptLog("Alpha prompt"), 600);
    EXPECT_THAT(scannedTitles(), ElementsAre("Alpha prompt"));

    setModified(path, clock.now() - 1860);
    EXPECT_THAT(scannedTitles(), IsEmpty());

    // Back at the old stamp with other bytes: parsed afresh, since the entry is gone.
    rewriteKeepingStamp(path, promptLog("Bravo prompt"));
    setModified(path, clock.now() - 600);
    EXPECT_THAT(scannedTitles(), ElementsAre("Bravo prompt"));
}

TEST_F(CodexReaderScan, ThreadNamesOfTheIndexAreTitles)
{
    const std::string id = "0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
    const std::string fixtures = std::string(QV_FIXTURES) + "/codex/";
    writeLog(0, "rollout-2026-03-10T11-00-00-" + id + ".jsonl",
             readWholeFile(fixtures + "rollout-2026-03-10T11-00-00-" + id + ".jsonl"));
    for (const char* name : {"0199ffff-0000-7000-8000-000000000001", "0199ffff-0000-7000-8000-000000000002"})
        writeLog(0, std::string(name) + ".jsonl", joined({head(name, "/a"), user(noon, "Own prompt")}));
    dir.write("session_index.jsonl", readWholeFile(fixtures + "session_index.jsonl"));

    const auto titleOf = [&](const std::string& sessionID) {
        for (const AgentSession& s : reader.scan()) {
            if (s.id == sessionID)
                return s.title;
        }
        return std::string("(missing)");
    };
    EXPECT_EQ(titleOf(id), "Configurable login retries");
    EXPECT_EQ(titleOf("0199ffff-0000-7000-8000-000000000001"), "Own prompt"); // an empty name is no title
    EXPECT_EQ(titleOf("0199ffff-0000-7000-8000-000000000002"), "Renamed thread"); // the last line wins

    // A rename shows at the next scan although the log did not change.
    const std::string longName(75, 'n');
    dir.write("session_index.jsonl", fmt::format(R"({{"id":"{}","thread_name":"{}"}})", id, longName) + "\n");
    setModified(dir / "session_index.jsonl", clock.now() - 1);
    EXPECT_EQ(titleOf(id), std::string(59, 'n') + "\u2026");
    // A name no longer in the index is not re-applied, but the title the log
    // was parsed with stays until the log changes.
    EXPECT_EQ(titleOf("0199ffff-0000-7000-8000-000000000002"), "Renamed thread");

    // A deleted index leaves the names loaded last in force.
    std::filesystem::remove(dir / "session_index.jsonl");
    EXPECT_EQ(titleOf(id), std::string(59, 'n') + "\u2026");
}

TEST_F(CodexReaderScan, CachedSessionTurnsIdleWithTheClock)
{
    const std::string path =
        writeLog(0, "s.jsonl", joined({taskStarted(noon - 120), user(noon - 110, "Alpha prompt")}), 100);
    auto sessions = reader.scan();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].status, AgentStatus::working);
    EXPECT_EQ(sessions[0].actionVerb, "Thinking");

    // The file stays unchanged (and is not parsed again), but its age passes 900 s.
    rewriteKeepingStamp(path, joined({taskStarted(noon - 120), user(noon - 110, "Bravo prompt")}));
    clock.advance(801);
    sessions = reader.scan();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].title, "Alpha prompt");
    EXPECT_EQ(sessions[0].status, AgentStatus::idle);
    EXPECT_EQ(sessions[0].actionVerb, "");
    EXPECT_EQ(sessions[0].actionSymbol, "sparkle");
}

TEST_F(CodexReaderScan, UsageIsNotCarriedAcrossMidnight)
{
    const double lateEvening = dayStart + 86400 - 300; // 23:55
    clock.set(lateEvening);
    writeLog(0, "s.jsonl",
             joined({user(lateEvening - 400, "Count my tokens"),
                     line("token_usage_record", lateEvening - 300,
                          R"({"response_id":"r1","usage":{"input_tokens":1000,"output_tokens":50}})")}),
             60);
    auto sessions = reader.scan();
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].usage);
    EXPECT_EQ(sessions[0].usage->totalTokens(), 1050);

    clock.advance(600); // 00:05 of the next day; the file has not changed
    sessions = reader.scan();
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].usage);
    EXPECT_EQ(sessions[0].usage->totalTokens(), 0);
    EXPECT_EQ(sessions[0].usage->context, 1000);
}

TEST_F(CodexReaderScan, HasNothingCheaperThanAScan)
{
    writeLog(0, "s.jsonl", promptLog("Go"));
    EXPECT_FALSE(reader.current());
    EXPECT_EQ(reader.scan().size(), 1u);
    EXPECT_FALSE(reader.current());
    EXPECT_EQ(reader.name(), "Codex");
}

TEST(LiveReaders, CodexReaderReadsTheHomesCodexFolder)
{
    test::TempDir home;
    test::ManualClock clock{noon};
    home.write(".codex/sessions/2026/03/10/s.jsonl", promptLog("Go"));
    setModified(home / ".codex/sessions/2026/03/10/s.jsonl", noon - 60);

    const auto readers = liveReaders(home.path(), clock);
    const auto codex = std::find_if(readers.begin(), readers.end(), [](const auto& r) { return r->name() == "Codex"; });
    ASSERT_NE(codex, readers.end());
    const auto sessions = (*codex)->scan();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].project, "app");
}

} // namespace
} // namespace qv
