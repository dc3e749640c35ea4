// The threads of the depth preparations: jobs side by side at background
// priority, their answers and progress on the main thread, nothing after the
// worker.
#include "app/wallpaper/DepthWorker.h"
#include "app/wallpaper/ForegroundMasker.h"
#include "core/store/Depth.h"
#include "core/sys/BackgroundPriority.h"
#include "tests/app/DepthFolder.h"
#include "tests/app/QuarterMasker.h"
#include "tests/app/QtEvents.h"
#include "scene/qt/pictures/WallpaperImages.h"
#include "tests/support/DiscClip.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

class DepthWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { test::application(); }

    std::unique_ptr<DepthWorker> worker(bool finds = true) const
    {
        return std::make_unique<DepthWorker>(home.path(), std::make_unique<test::QuarterMasker>(finds));
    }

    test::TempDir home;
};

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Waits, up to a generous deadline, until `count` callers have arrived; true
// when they all did.
bool meet(std::atomic<int>& arrived, int count)
{
    ++arrived;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (arrived < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return arrived >= count;
}

// Every job starts at once, on a thread of its own at background priority:
// each waits until all are under way, which jobs run one after another never
// are. The answers come on the main thread.
TEST_F(DepthWorkerTest, JobsRunSideBySideAtBackgroundPriorityAndAnswerOnTheMainThread)
{
    const auto depth = worker();
    constexpr int jobs = 4;
    std::atomic<int> arrived = 0;
    std::atomic<int> met = 0;
    std::mutex mutex;
    std::vector<ThreadPriority> priorities;
    std::vector<int> answered;
    bool answersOnMain = true;
    for (int job = 0; job < jobs; ++job) {
        depth->run(
            [&, job](const DepthWorker::Progress&) {
                if (meet(arrived, jobs))
                    ++met;
                const std::lock_guard lock(mutex);
                priorities.push_back(callingThreadPriority());
                return job % 2 == 0;
            },
            {},
            [&, job](bool answer) {
                answersOnMain = answersOnMain && onMainThread();
                EXPECT_EQ(answer, job % 2 == 0);
                answered.push_back(job);
            });
    }
    ASSERT_TRUE(test::runUntil([&] { return answered.size() == jobs; }, 30000));
    EXPECT_EQ(met, jobs);
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(answersOnMain);
    for (const ThreadPriority& priority : priorities) {
        EXPECT_GE(priority.nice, backgroundNice);
        EXPECT_TRUE(priority.idleInputOutput);
    }
}

TEST_F(DepthWorkerTest, ProgressArrivesOnTheMainThreadBeforeTheAnswer)
{
    const auto depth = worker();
    std::vector<std::string> heard;
    bool onMain = true;
    depth->run(
        [](const DepthWorker::Progress& progress) {
            for (double value : {0.25, 0.5, 1.0})
                progress(value);
            return true;
        },
        [&](double value) {
            onMain = onMain && onMainThread();
            heard.push_back(std::to_string(value).substr(0, 4));
        },
        [&](bool) {
            onMain = onMain && onMainThread();
            heard.push_back("done");
        });
    ASSERT_TRUE(test::runUntil([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"0.25", "0.50", "1.00", "done"}));
    EXPECT_TRUE(onMain);
}

// A job that throws has made nothing; the worker and its other jobs go on,
// also on the thread the failed job had.
TEST_F(DepthWorkerTest, AFailingJobAnswersFalse)
{
    const auto depth = worker();
    std::optional<bool> failed;
    depth->run([](const DepthWorker::Progress&) -> bool { throw std::runtime_error("broken"); }, {},
               [&](bool answer) { failed = answer; });
    ASSERT_TRUE(test::runUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(*failed);
    std::optional<bool> later;
    depth->run([](const DepthWorker::Progress&) { return true; }, {}, [&](bool answer) { later = answer; });
    ASSERT_TRUE(test::runUntil([&] { return later.has_value(); }));
    EXPECT_TRUE(*later);
}

// Going away, the worker lets every running job end and calls nobody back.
TEST_F(DepthWorkerTest, DeletedWithJobsRunning)
{
    auto depth = worker();
    constexpr int jobs = 3;
    std::atomic<int> started = 0;
    std::atomic<int> ended = 0;
    int callbacks = 0;
    for (int i = 0; i < jobs; ++i)
        depth->run(
            [&](const DepthWorker::Progress& progress) {
                ++started;
                std::this_thread::sleep_for(100ms);
                progress(1);
                ++ended;
                return true;
            },
            [&](double) { ++callbacks; }, [&](bool) { ++callbacks; });
    while (started < jobs)
        std::this_thread::sleep_for(1ms);
    depth.reset();
    EXPECT_EQ(ended, jobs);
    test::runUntil([] { return false; }, 100);
    EXPECT_EQ(callbacks, 0);
}

// The still preparation through the worker: the picture's cut-out is made and
// recorded, and the answer says whether the picture has one now.
TEST_F(DepthWorkerTest, PreparesStillPictures)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    const std::string path = home / "wall.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));

    for (const bool finds : {true, false}) {
        SCOPED_TRACE(finds ? "with a subject" : "without a subject");
        const test::TempDir otherHome;
        DepthWorker depth(otherHome.path(), std::make_unique<test::QuarterMasker>(finds));
        std::optional<bool> answer;
        depth.prepareStill(path, [&](bool has) { answer = has; });
        ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }, 10000));
        EXPECT_EQ(*answer, finds);
        EXPECT_EQ(Depth::cutout(otherHome.path(), path).has_value(), finds);
        EXPECT_EQ(Depth::read(otherHome.path()).count(path), 1u);
    }
}

// The cut-out's decode of the wallpaper is background work: while it is held
// (stopped where it stands), the scene's decode of the same picture goes on
// and ends. Before, the two took turns, and the scene's waited behind the
// cut-out's at the lowest priority.
TEST_F(DepthWorkerTest, TheScenesDecodeDoesNotWaitForTheCutOutsOfTheSamePicture)
{
    const std::string path = home / "wallpaper.jpg";
    home.write("wallpaper.jpg", test::photoJpeg({6000, 4000}, 90, true).toStdString());
    const auto depth = worker();
    std::optional<bool> answer;
    depth->prepareStill(path, [&](bool has) { answer = has; });
    pid_t held = 0;
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (const test::PictureHelperProcess& helper : test::pictureHelpersOf(::getpid()))
                if (helper.background && ::kill(helper.pid, SIGSTOP) == 0)
                    return (held = helper.pid) != 0;
            return false;
        },
        20))
        << "the cut-out's decode never started";
    auto scene = std::async(std::launch::async, [&] {
        return WallpaperImages::make(QString::fromStdString(path), {960, 540});
    });
    const bool ended = scene.wait_for(60s) == std::future_status::ready;
    ::kill(held, SIGCONT);
    ASSERT_TRUE(ended) << "the scene's decode waited for the held one";
    EXPECT_EQ(scene.get().picture.size(), QSize(960, 540));
    ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }, 30000));
    EXPECT_TRUE(*answer) << "the held decode went on to its cut-out";
}

// Two pictures whose cut-outs are found at the same moment: both are
// recorded, each with its own cut-out.
TEST_F(DepthWorkerTest, TwoPreparationsEndingAtOnceKeepBothEntries)
{
    class MeetingMasker final : public ForegroundMasker {
    public:
        explicit MeetingMasker(std::atomic<int>& arrived, std::atomic<int>& met) : m_arrived(arrived), m_met(met) {}
        QImage mask(const QImage& picture) const override
        {
            if (meet(m_arrived, 2))
                ++m_met;
            return test::QuarterMasker().mask(picture);
        }

    private:
        std::atomic<int>& m_arrived;
        std::atomic<int>& m_met;
    };
    std::atomic<int> arrived = 0;
    std::atomic<int> met = 0;
    DepthWorker depth(home.path(), std::make_unique<MeetingMasker>(arrived, met));
    std::vector<std::string> paths;
    for (const char* name : {"first.png", "second.png"}) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(200, 100, 50));
        paths.push_back(home / name);
        ASSERT_TRUE(image.save(QString::fromStdString(paths.back())));
    }
    int answers = 0;
    for (const std::string& path : paths)
        depth.prepareStill(path, [&](bool has) { answers += has ? 1 : 0; });
    ASSERT_TRUE(test::runUntil([&] { return answers == 2; }, 30000));
    EXPECT_EQ(met, 2);
    const Depth::Index index = Depth::read(home.path());
    EXPECT_EQ(index.size(), 2u);
    for (const std::string& path : paths)
        EXPECT_TRUE(Depth::cutout(home.path(), path)) << path;
}

// One picture asked for twice while its first preparation runs: the second
// waits for the first and finds its cut-out, instead of making it again.
TEST_F(DepthWorkerTest, OnePictureAskedForTwiceIsPreparedOnce)
{
    class CountingMasker final : public ForegroundMasker {
    public:
        explicit CountingMasker(std::atomic<int>& calls) : m_calls(calls) {}
        QImage mask(const QImage& picture) const override
        {
            ++m_calls;
            // Long enough for the second request to start beside it, were
            // it let through.
            std::this_thread::sleep_for(300ms);
            return test::QuarterMasker().mask(picture);
        }

    private:
        std::atomic<int>& m_calls;
    };
    std::atomic<int> calls = 0;
    DepthWorker depth(home.path(), std::make_unique<CountingMasker>(calls));
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    const std::string path = home / "wall.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    int answers = 0;
    for (int i = 0; i < 2; ++i)
        depth.prepareStill(path, [&](bool has) { answers += has ? 1 : 0; });
    ASSERT_TRUE(test::runUntil([&] { return answers == 2; }, 30000));
    EXPECT_EQ(calls, 1);
}

// The layered video through the same worker: progress, then whether the
// video has a layered movie now. The quarter masker's subject covers a
// quarter of each frame, which counts; nothing found does not.
TEST_F(DepthWorkerTest, PreparesVideos)
{
    const std::string path = home / "disc.mp4";
    test::DiscClip{}.write(path);
    for (const bool finds : {true, false}) {
        SCOPED_TRACE(finds ? "with a subject" : "without a subject");
        const test::TempDir otherHome;
        DepthWorker depth(otherHome.path(), std::make_unique<test::QuarterMasker>(finds));
        std::vector<double> progress;
        std::optional<bool> answer;
        depth.prepareVideo(
            path, [&](double value) { progress.push_back(value); }, [&](bool has) { answer = has; });
        ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ(*answer, finds);
        EXPECT_EQ(Depth::layeredVideo(otherHome.path(), path).has_value(), finds);
        EXPECT_EQ(progress, (std::vector<double>{5 / 12.0, 10 / 12.0, 1.0}));
    }
}

// Going away during a layered video, the worker stops it at the next frame:
// nothing is recorded, so the video is tried again, and no file stays.
TEST_F(DepthWorkerTest, DeletedDuringAVideo)
{
    const std::string path = home / "long.mp4";
    test::DiscClip{.frames = 240}.write(path);
    std::atomic<int> masked = 0;
    class SlowMasker final : public ForegroundMasker {
    public:
        explicit SlowMasker(std::atomic<int>& masked) : m_masked(masked) {}
        QImage mask(const QImage& picture) const override
        {
            ++m_masked;
            std::this_thread::sleep_for(20ms);
            return test::QuarterMasker().mask(picture);
        }

    private:
        std::atomic<int>& m_masked;
    };
    auto depth = std::make_unique<DepthWorker>(home.path(), std::make_unique<SlowMasker>(masked));
    int callbacks = 0;
    depth->prepareVideo(path, [&](double) { ++callbacks; }, [&](bool) { ++callbacks; });
    while (masked == 0)
        std::this_thread::sleep_for(1ms);
    depth.reset();
    EXPECT_LT(masked, 240);
    EXPECT_EQ(Depth::read(home.path()).count(path), 0u);
    EXPECT_EQ(test::depthFiles(home.path()), std::vector<std::string>{});
    test::runUntil([] { return false; }, 100);
    EXPECT_EQ(callbacks, 0);
}

} // namespace
} // namespace qv
