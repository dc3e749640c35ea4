// The scene's window on an X server with Qt scaling it by two: its picture
// is made at that scale, and what changed is put in pixels, not in the
// window's units (which would leave three quarters of a change stale); the
// shimmer's band it draws itself lands on the pixels the renderer draws it on.
#include "tests/app_wayland/BandWindow.h"
#include "tests/app_wayland/CellsWindow.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qv::test {
namespace {

const XServer& scaledServer()
{
    static XServer made("1280x800x24");
    return made;
}

QGuiApplication& scaledApplication()
{
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    return testApplication(scaledServer(), "app_x11_scaled_tests");
}

TEST(ScaledSceneWindowOnX11, DrawsAndUpdatesAtTwoPixelsToTheUnit)
{
    scaledApplication();
    CellsWindow shown(scaledServer().display());
    SceneWindow* window = shown.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->drawsOwnFrames());
    Colours colours = firstColours();
    shown.show(colours);
    ASSERT_TRUE(shown.waitForCells(colours, {200, 150})) << "400×300 at two pixels to the unit";
    EXPECT_EQ(window->effectiveDevicePixelRatio(), 2) << "the ratio the scene's items make their pictures at";

    EXPECT_EQ(shown.firstChangeNotShown(colours, {200, 150}, 4, 7), std::nullopt) << "one cell changed at a time";
}

TEST(ScaledSceneWindowOnX11, EveryStepOfTheBandsSweepShowsWhatTheSceneShows)
{
    scaledApplication();
    BandWindow bands(scaledServer().display());
    ASSERT_TRUE(bands.window() && bands.bar());
    bands.show();
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_EQ(expected.size(), BandWindow::sweep().size());
    ASSERT_EQ(expected.front().width(), 800) << "at two pixels to the unit";
    ASSERT_TRUE(runUntil([&] { return bands.bar()->inBandLayer(); }));
    EXPECT_EQ(bands.firstStepNotShown(expected), std::nullopt);
}

} // namespace
} // namespace qv::test
