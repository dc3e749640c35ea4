// The scene's window on an X server with Qt scaling it by two: its picture
// is made at that scale, and what changed is put in pixels, not in the
// window's units (which would leave three quarters of a change stale).
#include "tests/app_wayland/CellsWindow.h"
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

} // namespace
} // namespace qv::test
