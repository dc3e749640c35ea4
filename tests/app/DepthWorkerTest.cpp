// The one thread of the depth preparations: jobs one at a time and in order,
// their answers and progress on the main thread, nothing after the worker.
#include "app/wallpaper/DepthWorker.h"
#include "app/wallpaper/ForegroundMasker.h"
#include "core/store/Depth.h"
#include "tests/app/DepthFolder.h"
#include "tests/app/QuarterMasker.h"
#include "tests/app/QtEvents.h"
#include "tests/support/DiscClip.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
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

TEST_F(DepthWorkerTest, JobsRunOneAtATimeInOrderAndAnswerOnTheMainThread)
{
    const auto depth = worker();
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::mutex mutex;
    std::vector<int> started;
    std::vector<int> answered;
    bool answersOnMain = true;
    constexpr int jobs = 6;
    for (int job = 0; job < jobs; ++job) {
        depth->run(
            [&, job](const DepthWorker::Progress&) {
                mostAtOnce = std::max(mostAtOnce.load(), ++running);
                {
                    const std::lock_guard lock(mutex);
                    started.push_back(job);
                }
                std::this_thread::sleep_for(10ms);
                --running;
                return job % 2 == 0;
            },
            {},
            [&, job](bool answer) {
                answersOnMain = answersOnMain && onMainThread();
                EXPECT_EQ(answer, job % 2 == 0);
                answered.push_back(job);
            });
    }
    ASSERT_TRUE(test::runUntil([&] { return answered.size() == jobs; }, 10000));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(answered, started);
    EXPECT_TRUE(answersOnMain);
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

// A job that throws has made nothing; the thread and the jobs after it go on.
TEST_F(DepthWorkerTest, AFailingJobAnswersFalse)
{
    const auto depth = worker();
    std::vector<bool> answers;
    depth->run([](const DepthWorker::Progress&) -> bool { throw std::runtime_error("broken"); }, {},
               [&](bool answer) { answers.push_back(answer); });
    depth->run([](const DepthWorker::Progress&) { return true; }, {}, [&](bool answer) { answers.push_back(answer); });
    ASSERT_TRUE(test::runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

// Going away, the worker lets the running job end, drops the queued ones and
// calls nobody back.
TEST_F(DepthWorkerTest, DeletedWithJobsQueued)
{
    auto depth = worker();
    std::atomic<bool> firstStarted = false;
    std::atomic<bool> firstEnded = false;
    std::atomic<int> laterRan = 0;
    int callbacks = 0;
    depth->run(
        [&](const DepthWorker::Progress& progress) {
            firstStarted = true;
            std::this_thread::sleep_for(100ms);
            progress(1);
            firstEnded = true;
            return true;
        },
        [&](double) { ++callbacks; }, [&](bool) { ++callbacks; });
    for (int i = 0; i < 3; ++i)
        depth->run([&](const DepthWorker::Progress&) { return ++laterRan > 0; }, {}, [&](bool) { ++callbacks; });
    while (!firstStarted)
        std::this_thread::sleep_for(1ms);
    depth.reset();
    EXPECT_TRUE(firstEnded);
    test::runUntil([] { return false; }, 100);
    EXPECT_EQ(laterRan, 0);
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
