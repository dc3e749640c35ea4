// The model's depth preparation: which wallpaper it prepares, when it starts
// again, and which answers it takes.
#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "tests/app/WallpaperFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::test {
namespace {


enum class Job { none, still, video };

struct Kind {
    const char* name;
    BackgroundFile::Mode mode;
    const char* imagePath;   // the own wallpaper background.json names
    const char* prepared;    // the resolved wallpaper, nothing for the dark background
    Job job;
};

const std::vector<Kind> kinds = {
    {"desktop", BackgroundFile::Mode::desktop, Wallpapers::picture, Wallpapers::desktop, Job::still},
    {"daily", BackgroundFile::Mode::daily, Wallpapers::picture, Wallpapers::daily, Job::still},
    {"picture", BackgroundFile::Mode::image, Wallpapers::picture, Wallpapers::picture, Job::still},
    {"video", BackgroundFile::Mode::image, Wallpapers::video, Wallpapers::video, Job::video},
    {"none", BackgroundFile::Mode::black, Wallpapers::picture, nullptr, Job::none},
};

std::string modeText(BackgroundFile::Mode mode)
{
    return std::string(rawValue(mode));
}

// The preparation started for the kind's wallpaper, and what the model shows
// while it runs and after it found a subject.
void expectPreparation(AppHarness& app, const Kind& kind)
{
    AppModel& model = app.model();
    if (kind.job == Job::none) {
        EXPECT_TRUE(app.depth.jobs.empty());
        EXPECT_EQ(model.depthFor(), std::nullopt);
        EXPECT_EQ(model.depthProgress(), std::nullopt);
        EXPECT_FALSE(model.hasSubject());
        return;
    }
    const std::string path = app.home / kind.prepared;
    ASSERT_EQ(app.depth.jobs.size(), 1u);
    EXPECT_EQ(app.depth.jobs[0].path, path);
    EXPECT_EQ(app.depth.jobs[0].video, kind.job == Job::video);
    EXPECT_EQ(model.depthFor(), path);
    // A video without a current layered copy shows its progress from 0.
    EXPECT_EQ(model.depthProgress(), kind.job == Job::video ? std::optional(0.0) : std::nullopt);
    EXPECT_FALSE(model.hasSubject());
    app.depth.jobs[0].done(true);
    EXPECT_TRUE(model.hasSubject());
    EXPECT_EQ(model.depthProgress(), std::nullopt);
    EXPECT_EQ(model.depthFor(), path);
}

TEST(DepthCheck, StartUpPreparesTheWallpaperOfEachKind)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        AppHarness app(Wallpapers::options(appearanceWith(modeText(kind.mode).c_str(), kind.imagePath)));
        expectPreparation(app, kind);
    }
}

TEST(DepthCheck, ChoosingEachKindWritesItAndPreparesIt)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // From the dark background to the kind; the dark background itself
        // from the desktop picture, whose preparation is then dropped.
        const auto from = kind.mode == BackgroundFile::Mode::black ? "desktop" : "black";
        AppHarness app(Wallpapers::options(appearanceWith(from, kind.imagePath)));
        app.depth.jobs.clear();
        app.model().setBackground(kind.mode);
        EXPECT_EQ(Background::read(app.home.path()).mode, kind.mode);
        EXPECT_EQ(Background::read(app.home.path()), app.model().background());
        expectPreparation(app, kind);
    }
}

TEST(DepthCheck, AnUnchangedWallpaperIsNotPreparedAgain)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::picture)));
    app.depth.jobs[0].done(true);
    app.clearLog();
    app.refreshTo(30);
    app.model().checkDepth();
    EXPECT_EQ(app.depth.jobs.size(), 1u);
    EXPECT_TRUE(app.model().hasSubject());
    EXPECT_EQ(app.model().depthFor(), app.home / Wallpapers::picture);
}

TEST(DepthCheck, ANewDesktopPictureIsPreparedAtTheNextTenthTick)
{
    AppHarness app(Wallpapers::options(R"({"mode":"desktop"})"));
    app.desktop.picture = app.home / Wallpapers::otherDesktop;
    app.refreshTo(9);
    EXPECT_EQ(app.depth.jobs.size(), 1u);
    app.refreshTo(10);
    ASSERT_EQ(app.depth.jobs.size(), 2u);
    EXPECT_EQ(app.depth.jobs[1].path, app.home / Wallpapers::otherDesktop);
}

TEST(DepthCheck, TurningTheEffectOffGoesIdleAndOnStartsOver)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::picture)));
    app.depth.jobs[0].done(true);
    app.model().setDepth(false);
    EXPECT_EQ(Background::read(app.home.path()).depth, false);
    EXPECT_EQ(app.model().depthFor(), std::nullopt);
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
    EXPECT_FALSE(app.model().hasSubject());
    app.model().setDepth(true);
    ASSERT_EQ(app.depth.jobs.size(), 2u);
    EXPECT_EQ(app.depth.jobs[1].path, app.home / Wallpapers::picture);
    EXPECT_EQ(app.model().depthFor(), app.home / Wallpapers::picture);
}

TEST(DepthCheck, AFileWithoutTheDepthKeyCountsAsOn)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::picture)));
    EXPECT_EQ(app.model().background().depth, std::nullopt);
    EXPECT_EQ(app.depth.jobs.size(), 1u);
}

TEST(DepthCheck, VideoProgressShowsUntilTheEndAndNotAfter)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::video)));
    FakeDepthPreparation::Job& job = app.depth.jobs.at(0);
    job.progress(0.25);
    EXPECT_EQ(app.model().depthProgress(), 0.25);
    job.progress(1.0);
    job.done(true);
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
    EXPECT_TRUE(app.model().hasSubject());
    // Delivered out of order, after the end.
    job.progress(0.5);
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
}

TEST(DepthCheck, AnotherVideoDropsTheFirstOnesProgressAndResult)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::video)));
    app.home.write("Videos/second.mp4", "another movie");
    app.clock.advance(5);
    EXPECT_EQ(app.model().useChosenFile(QString::fromStdString(app.home / "Videos/second.mp4")), QString());
    ASSERT_EQ(app.depth.jobs.size(), 2u);
    FakeDepthPreparation::Job& first = app.depth.jobs[0];
    FakeDepthPreparation::Job& second = app.depth.jobs[1];
    EXPECT_TRUE(second.video);
    EXPECT_EQ(app.model().depthFor(), second.path);
    EXPECT_EQ(app.model().depthProgress(), 0.0);

    first.progress(0.75);
    first.done(true);
    EXPECT_EQ(app.model().depthProgress(), 0.0);
    EXPECT_FALSE(app.model().hasSubject());

    second.progress(0.5);
    EXPECT_EQ(app.model().depthProgress(), 0.5);
    second.done(false);
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
    EXPECT_FALSE(app.model().hasSubject());
}

TEST(DepthCheck, APictureResultForAnEarlierWallpaperIsDropped)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::picture)));
    app.model().setBackground(BackgroundFile::Mode::black);
    app.depth.jobs[0].done(true);
    EXPECT_FALSE(app.model().hasSubject()) << "the dark background has no subject";

    app.model().setBackground(BackgroundFile::Mode::desktop);
    app.model().setBackground(BackgroundFile::Mode::image);
    ASSERT_EQ(app.depth.jobs.size(), 3u);
    app.depth.jobs[1].done(true);
    EXPECT_FALSE(app.model().hasSubject()) << "the desktop picture's answer";
    app.depth.jobs[2].done(true);
    EXPECT_TRUE(app.model().hasSubject());
}

TEST(DepthCheck, ACurrentLayeredVideoShowsNoProgress)
{
    AppHarness app(Wallpapers::options(appearanceWith("black", Wallpapers::video)));
    const std::string video = app.home / Wallpapers::video;
    const std::string depth = Depth::folder(app.home.path());
    Depth::write(app.home.path(), {{video, {Depth::stamp(video), depth + "/m.png", depth + "/v.mp4"}}});
    app.model().setBackground(BackgroundFile::Mode::image);
    ASSERT_EQ(app.depth.jobs.size(), 1u);
    EXPECT_TRUE(app.depth.jobs[0].video);
    EXPECT_EQ(app.model().depthProgress(), std::nullopt);
    app.depth.jobs[0].done(true);
    EXPECT_TRUE(app.model().hasSubject());
}

TEST(DepthCheck, EveryProgressValueThatDiffersNotifies)
{
    AppHarness app(Wallpapers::options(appearanceWith("image", Wallpapers::video)));
    SignalCount changes(app.model(), &AppModel::depthProgressChanged);
    FakeDepthPreparation::Job& job = app.depth.jobs.at(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    job.progress(0.0); // as before: no change
    job.progress(nan);
    job.progress(nan); // a NaN differs from everything, itself too
    job.progress(0.5);
    job.progress(0.5);
    EXPECT_EQ(changes(), 3);
    EXPECT_EQ(app.model().depthProgress(), 0.5);
}

} // namespace
} // namespace qv::test
