// The model's depth preparation as the application runs it: on the depth
// worker, answers back on the main thread.
#include "app/wallpaper/DepthWorker.h"
#include "app/wallpaper/WorkerDepthPreparation.h"
#include "core/store/Depth.h"
#include "tests/app/QtEvents.h"
#include "tests/app/QuarterMasker.h"
#include "tests/app/WallpaperFixture.h"
#include "tests/support/DiscClip.h"

#include <QSize>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qv::test {
namespace {

// Holds the frames of the test's videos (DiscClip's 64 x 36) while it is
// closed; anything else it answers at once, as the quarter masker does.
class GatedMasker final : public ForegroundMasker {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = true;
        std::atomic<int> framesHeld = 0;

        void set(bool value)
        {
            {
                const std::lock_guard lock(mutex);
                open = value;
            }
            changed.notify_all();
        }
    };

    explicit GatedMasker(Gate& gate) : m_gate(gate) {}
    QImage mask(const QImage& picture) const override
    {
        if (picture.size() == QSize(DiscClip{}.width, DiscClip{}.height)) {
            std::unique_lock lock(m_gate.mutex);
            if (!m_gate.open)
                ++m_gate.framesHeld;
            m_gate.changed.wait(lock, [&] { return m_gate.open; });
        }
        return QuarterMasker().mask(picture);
    }

private:
    Gate& m_gate;
};

// Hands the model's calls on to a preparation made after the model, which
// needs the model's home.
struct Forward final : DepthPreparation {
    void prepareStill(const std::string& path, std::function<void(bool)> done) override
    {
        to->prepareStill(path, std::move(done));
    }
    void prepareVideo(const std::string& path, std::function<void(double)> progress,
                      std::function<void(bool)> done) override
    {
        to->prepareVideo(path, std::move(progress), std::move(done));
    }
    DepthPreparation* to = nullptr;
};

class DepthOnWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)application();
        forward.to = &preparation;
    }
    // A test that fails with the gate closed must not leave the worker
    // waiting for a frame forever.
    void TearDown() override { gate.set(true); }

    [[nodiscard]] AppHarness::Options options(const char* imagePath)
    {
        AppHarness::Options options = Wallpapers::options(appearanceWith("black", imagePath));
        options.depth = &forward;
        return options;
    }

    Forward forward;
    AppHarness app{options(Wallpapers::picture)};
    GatedMasker::Gate gate;
    DepthWorker worker{app.home.path(), std::make_unique<GatedMasker>(gate)};
    WorkerDepthPreparation preparation{worker};
};

TEST_F(DepthOnWorker, APictureGetsItsCutOut)
{
    app.model().setBackground(BackgroundFile::Mode::image);
    ASSERT_TRUE(runUntil([&] { return app.model().hasSubject(); }));
    EXPECT_TRUE(Depth::cutout(app.home.path(), app.home / Wallpapers::picture).has_value());
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
}

TEST_F(DepthOnWorker, AVideoGetsItsLayeredMovie)
{
    const std::string path = app.home / "Videos/disc.mp4";
    app.home.makeFolder("Videos");
    DiscClip{}.write(path);
    ASSERT_EQ(app.model().useChosenFile(QString::fromStdString(path)), QString());
    std::vector<double> progress;
    ASSERT_TRUE(runUntil([&] {
        if (const auto value = app.model().depthProgress(); value && (progress.empty() || progress.back() != *value))
            progress.push_back(*value);
        return app.model().hasSubject();
    }));
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
    // The wallpaper is the imported copy.
    ASSERT_TRUE(app.model().background().imagePath);
    EXPECT_TRUE(Depth::layeredVideo(app.home.path(), *app.model().background().imagePath).has_value());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0);
}

// The user picks a still picture while a video is being layered: the
// picture's cut-out and entry come while the video is still under way, and
// the video's entry is recorded beside it when the video ends.
TEST_F(DepthOnWorker, AStillChosenWhileAVideoIsLayeredIsCutOutAtOnce)
{
    app.home.makeFolder("Videos");
    DiscClip{}.write(app.home / "Videos/disc.mp4");
    gate.set(false);
    ASSERT_EQ(app.model().useChosenFile(QString::fromStdString(app.home / "Videos/disc.mp4")), QString());
    // The wallpaper is the imported copy.
    ASSERT_TRUE(app.model().background().imagePath);
    const std::string video = *app.model().background().imagePath;
    ASSERT_EQ(app.model().depthFor(), video);
    const std::string still = app.home / Wallpapers::desktop;
    ASSERT_TRUE(runUntil([&] { return gate.framesHeld > 0; }));

    app.model().setBackground(BackgroundFile::Mode::desktop);
    ASSERT_EQ(app.model().depthFor(), still);
    ASSERT_TRUE(runUntil([&] { return app.model().hasSubject(); }));
    EXPECT_TRUE(Depth::cutout(app.home.path(), still).has_value());
    EXPECT_EQ(Depth::read(app.home.path()).count(video), 0u) << "the video is still being layered";
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);

    gate.set(true);
    ASSERT_TRUE(runUntil([&] { return Depth::layeredVideo(app.home.path(), video).has_value(); }, 30000));
    EXPECT_TRUE(Depth::cutout(app.home.path(), still).has_value());
    // The video's answer, which follows its record, is not for the wallpaper shown.
    runUntil([] { return false; }, 200);
    EXPECT_TRUE(app.model().hasSubject());
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
    EXPECT_EQ(app.model().depthFor(), still);
}

TEST_F(DepthOnWorker, AnUnreadableVideoEndsWithoutALayeredCopy)
{
    app.home.write("Videos/walk.mp4", "a movie");
    ASSERT_EQ(app.model().useChosenFile(QString::fromStdString(app.home / "Videos/walk.mp4")), QString());
    EXPECT_EQ(app.model().depthProgress(), 0.0);
    ASSERT_TRUE(runUntil([&] { return !app.model().depthProgress(); }));
    EXPECT_FALSE(app.model().hasSubject());
}

} // namespace
} // namespace qv::test
