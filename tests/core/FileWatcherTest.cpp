#include "core/sys/EventLoop.h"
#include "core/sys/FileWatcher.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

class FileWatcherTest : public ::testing::Test {
protected:
    std::unique_ptr<FileWatcher> watch(std::vector<std::string> paths)
    {
        return FileWatcher::create(paths, 0.3, [this] { ++m_reports; }, m_loop, m_loop);
    }

    // Runs the loop until the count is reached or a generous time is up.
    void waitForReports(int count, double limit = 5)
    {
        for (double waited = 0; m_reports < count && waited < limit; waited += 0.05)
            m_loop.runFor(0.05);
    }

    // Lets any report that is still coming arrive.
    void settle() { m_loop.runFor(0.8); }

    test::TempDir m_root;
    EventLoop m_loop;
    int m_reports = 0;
};

void append(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::app) << text;
}

TEST_F(FileWatcherTest, NoExistingFolderMeansNoWatcher)
{
    EXPECT_FALSE(watch({m_root / "missing", m_root / "also-missing"}));
}

TEST_F(FileWatcherTest, WatchesOnlyTheFoldersThatExistAndNothingFromBefore)
{
    m_root.write("codex/old.jsonl", "before\n");
    const auto watcher = watch({m_root / "claude", m_root / "codex", m_root / "opencode"});
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->watchedFolderCount(), 1u);
    settle();
    EXPECT_EQ(m_reports, 0);

    append(m_root / "codex/old.jsonl", "after\n");
    waitForReports(1);
    EXPECT_EQ(m_reports, 1);
}

TEST_F(FileWatcherTest, FoldersMadeLaterAreWatchedAtAnyDepth)
{
    m_root.makeFolder("projects");
    const auto watcher = watch({m_root / "projects"});
    ASSERT_TRUE(watcher);
    std::filesystem::create_directories(m_root / "projects/new/deeper/deepest");
    waitForReports(1);
    settle();
    EXPECT_EQ(watcher->watchedFolderCount(), 4u);

    const int before = m_reports;
    m_root.write("projects/new/deeper/deepest/session.jsonl", "{}\n");
    waitForReports(before + 1);
    EXPECT_EQ(m_reports, before + 1);
}

TEST_F(FileWatcherTest, ABurstGivesOneImmediateAndThenMergedReports)
{
    m_root.write("projects/t.jsonl", "");
    const auto watcher = watch({m_root / "projects"});
    ASSERT_TRUE(watcher);

    append(m_root / "projects/t.jsonl", "first\n");
    waitForReports(1);
    ASSERT_EQ(m_reports, 1); // the first change after a quiet spell comes at once

    for (int i = 0; i < 40; ++i)
        append(m_root / "projects/t.jsonl", "more\n");
    settle();
    // Forty writes inside the latency come as one report (two if the machine
    // was slow enough for them to straddle a window).
    EXPECT_GE(m_reports, 2);
    EXPECT_LE(m_reports, 3);
}

TEST_F(FileWatcherTest, ReadingIsNotAChangeAndStopEndsReports)
{
    m_root.write("projects/t.jsonl", "line\n");
    const auto watcher = watch({m_root / "projects"});
    ASSERT_TRUE(watcher);
    EXPECT_EQ(m_root.read("projects/t.jsonl"), "line\n");
    settle();
    EXPECT_EQ(m_reports, 0);

    append(m_root / "projects/t.jsonl", "x\n");
    watcher->stop(); // a report already on its way is dropped too
    settle();
    EXPECT_EQ(m_reports, 0);
}

} // namespace
} // namespace qv
