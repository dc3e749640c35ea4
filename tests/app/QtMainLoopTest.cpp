#include "app/model/QtMainLoop.h"
#include "core/sys/FileWatcher.h"
#include "tests/app/QtEvents.h"
#include "tests/support/TempDir.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace qv::test {
namespace {

TEST(QtMainLoop, TimersRepeatAndMayEndThemselves)
{
    application();
    QtMainLoop loop;
    int fired = 0;
    std::unique_ptr<Timer> timer;
    timer = loop.repeat(0.01, [&] {
        if (++fired == 3)
            timer.reset();
    });
    EXPECT_TRUE(runUntil([&] { return !timer; }));
    runUntil([] { return false; }, 100);
    EXPECT_EQ(fired, 3);
}

TEST(QtMainLoop, WorkPostedFromAnotherThreadRunsOnThisOne)
{
    application();
    QtMainLoop loop;
    std::thread::id ranOn;
    std::thread poster([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
    poster.join();
    EXPECT_TRUE(runUntil([&] { return ranOn != std::thread::id(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The feed's file watcher on Qt's loop: a write under a watched folder is
// reported, then writes within the latency come as one more report.
TEST(QtMainLoop, FileWatcherReportsThroughTheLoop)
{
    application();
    QtMainLoop loop;
    TempDir root;
    root.makeFolder("projects");
    int reports = 0;
    const auto watcher = FileWatcher::create({root / "projects"}, 0.3, [&] { ++reports; }, loop, loop);
    ASSERT_TRUE(watcher);
    root.write("projects/a.jsonl", "{}\n");
    EXPECT_TRUE(runUntil([&] { return reports == 1; }));
    for (int i = 0; i < 10; ++i)
        root.write("projects/a.jsonl", std::string(static_cast<size_t>(i + 1), 'x'));
    EXPECT_TRUE(runUntil([&] { return reports == 2; }));
    runUntil([] { return false; }, 700);
    EXPECT_EQ(reports, 2);
    watcher->stop();
    root.write("projects/b.jsonl", "{}\n");
    runUntil([] { return false; }, 200);
    EXPECT_EQ(reports, 2);
}

} // namespace
} // namespace qv::test
