// The model's depth preparation as the application runs it: on the one depth
// worker, answers back on the main thread.
#include "app/wallpaper/DepthWorker.h"
#include "app/wallpaper/WorkerDepthPreparation.h"
#include "core/store/Depth.h"
#include "tests/app/QtEvents.h"
#include "tests/app/QuarterMasker.h"
#include "tests/app/WallpaperFixture.h"
#include "tests/support/DiscClip.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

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

    [[nodiscard]] AppHarness::Options options(const char* imagePath)
    {
        AppHarness::Options options = Wallpapers::options(appearanceWith("black", imagePath));
        options.depth = &forward;
        return options;
    }

    Forward forward;
    AppHarness app{options(Wallpapers::picture)};
    DepthWorker worker{app.home.path(), std::make_unique<QuarterMasker>()};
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
