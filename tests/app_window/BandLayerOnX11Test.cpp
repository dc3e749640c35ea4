// The shimmer's band drawn by the scene's window over its own frames on an X
// server: each step of a sweep shows, read back from the screen, the very
// pixels shown with the bar drawn in the scene, and costs no frame of Qt
// Quick; an item over the bar or a fading card puts the bar back in the
// scene; a grab mid-sweep shows the band.
#include "tests/app_wayland/BandWindow.h"
#include "tests/app_window/WindowTestApp.h"
#include "tests/support/QtWait.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class BandLayerOnX11 : public ::testing::Test {
protected:
    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    BandWindow bands{windowTestServer().display()};
    SceneWindow* window = bands.window();
    ProgressBar* bar = bands.bar();
};

TEST_F(BandLayerOnX11, EveryStepOfASweepShowsWhatTheSceneShows)
{
    ASSERT_TRUE(window && bar);
    ASSERT_TRUE(window->drawsOwnFrames());
    bands.show();
    const std::vector<double> sweep = BandWindow::sweep();
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_EQ(expected.size(), sweep.size());
    ASSERT_TRUE(runUntil([&] { return bar->inBandLayer(); })) << "nothing covers the bar";

    QSignalSpy rendered(window, &QQuickWindow::afterRendering);
    QSignalSpy shown(window, &QQuickWindow::frameSwapped);
    EXPECT_EQ(bands.firstStepNotShown(expected), std::nullopt);
    EXPECT_GT(shown.count(), 0);
    EXPECT_EQ(rendered.count(), 0) << "a step draws no frame of Qt Quick";
    EXPECT_DOUBLE_EQ(bar->date(), sweep.back()) << "the date QML reads";
}

// A step that no frame waits for is shown as the bars take its date, with no
// turn of the event loop (the clock's timer is its only wake-up), once every
// bar of the layer has it: one bar's new date alone draws nothing yet.
TEST_F(BandLayerOnX11, AStepIsDrawnAsEveryBarTakesItsDate)
{
    ASSERT_TRUE(window && bar);
    bands.setTwoBars(true);
    bands.show();
    const std::vector<double> sweep = BandWindow::sweep();
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_EQ(expected.size(), sweep.size());
    ASSERT_TRUE(runUntil([&] {
        bands.setLayerOn(true);
        return bar->inBandLayer() && bands.secondBar()->inBandLayer();
    }));
    bands.setDate(sweep.front());
    ASSERT_TRUE(bands.waitForScreen(expected.front()));
    for (size_t step = 1; step < sweep.size(); ++step) {
        QSignalSpy shown(window, &QQuickWindow::frameSwapped);
        bar->setDate(sweep[step]);
        EXPECT_EQ(shown.count(), 0) << "the second bar has not moved yet, step " << step;
        bands.secondBar()->setDate(sweep[step]);
        EXPECT_EQ(shown.count(), 1) << "step " << step;
        EXPECT_TRUE(bands.waitForScreen(expected[step])) << "step " << step;
    }
}

// A grab draws the scene past the window's frames, where the bar's own
// picture is clear: the band is drawn on it as well.
TEST_F(BandLayerOnX11, AGrabMidSweepShowsTheBand)
{
    ASSERT_TRUE(window && bar);
    bands.show();
    ASSERT_TRUE(runUntil([&] { return bar->inBandLayer(); }));
    const std::vector<double> sweep = BandWindow::sweep();
    const double mid = sweep[sweep.size() / 2];
    bar->setDate(mid);
    bands.setLayerOn(false);
    ASSERT_TRUE(runUntil([&] { return !bar->inBandLayer(); }));
    const QImage inTheScene = bands.grabbed();
    bands.setLayerOn(true);
    ASSERT_TRUE(runUntil([&] { return bar->inBandLayer(); }));
    EXPECT_EQ(bands.grabbed(), inTheScene);

    // The frame after the grab, painted whole, shows the band too.
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(runUntil([&] { return bar->inBandLayer(); }));
    bar->setDate(sweep.front());
    (void)bands.grabbed();
    EXPECT_TRUE(bands.waitForScreen(expected.front()));
}

// What covers the bar, or fades it, is drawn over the bar or with it: the
// bar draws its band in its own picture, and comes back to the layer after.
TEST_F(BandLayerOnX11, AnItemOverTheBarOrAFadingCardPutsTheBandBackInTheScene)
{
    ASSERT_TRUE(window && bar);
    bands.show();
    ASSERT_TRUE(runUntil([&] { return bar->inBandLayer(); }));
    const struct {
        const char* what;
        std::function<void(bool)> apply;
    } cases[] = {
        {"a half-clear box over the bar", [&](bool on) { bands.setCovered(on); }},
        {"the card at half opacity", [&](bool on) { bands.setCardOpacity(on ? 0.5 : 1); }},
    };
    for (const auto& c : cases) {
        c.apply(true);
        const std::vector<QImage> expected = bands.shownInTheScene();
        ASSERT_FALSE(expected.empty()) << c.what;
        QSignalSpy shown(window, &QQuickWindow::frameSwapped);
        const std::vector<double> sweep = BandWindow::sweep();
        for (size_t step = 0; step < sweep.size(); step += 4) {
            bar->setDate(sweep[step]);
            EXPECT_TRUE(bands.waitForScreen(expected[step])) << c.what << ", step " << step;
            EXPECT_FALSE(bar->inBandLayer()) << c.what;
        }
        c.apply(false);
        EXPECT_TRUE(runUntil([&] { return bar->inBandLayer(); })) << c.what << " gone";
    }
}

// A picture that lies over the bar but is clear there changes none of its
// pixels: the band stays in the layer.
TEST_F(BandLayerOnX11, APictureClearOverTheBarLeavesItInTheLayer)
{
    ASSERT_TRUE(window && bar);
    bands.setClearOver(true);
    bands.show();
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_EQ(expected.size(), BandWindow::sweep().size());
    ASSERT_TRUE(runUntil([&] { return bar->inBandLayer(); }));
    EXPECT_EQ(bands.firstStepNotShown(expected), std::nullopt);
    EXPECT_TRUE(bar->inBandLayer());
}

// Two bars in the layer, one over part of the other: the pixels kept under
// the second hold the first as the frame drew it, so they go back before the
// first's own, or the first's old band shows through where they overlap.
TEST_F(BandLayerOnX11, OverlappingBarsInTheLayerShowWhatTheSceneShows)
{
    ASSERT_TRUE(window && bar);
    bands.setTwoBars(true);
    bands.show();
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_EQ(expected.size(), BandWindow::sweep().size());
    // The first bar is judged again at a frame after the second's picture
    // went clear: setting the layer on asks for one.
    ASSERT_TRUE(runUntil([&] {
        bands.setLayerOn(true);
        return bar->inBandLayer() && bands.secondBar()->inBandLayer();
    }));
    EXPECT_EQ(bands.firstStepNotShown(expected), std::nullopt);
}

} // namespace
} // namespace qv::test
