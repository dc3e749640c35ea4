// The scene's window on a compositor whose output has two pixels to each of
// its units: its buffers are made at that scale, its items draw their
// pictures at it, and what changed is damaged and copied in pixels, not in
// the window's units (which would leave three quarters of a change stale).
#include "tests/app_wayland/CellsWindow.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

const WaylandCompositor& scaledCompositor()
{
    static WaylandCompositor made("640x400", 2);
    return made;
}

// Qt ends the program when its compositor goes first.
class ApplicationBeforeCompositor : public ::testing::Environment {
public:
    void TearDown() override { delete qApp; }
};
[[maybe_unused]] const auto* const teardown = ::testing::AddGlobalTestEnvironment(new ApplicationBeforeCompositor);

TEST(ScaledSceneWindow, DrawsAndUpdatesAtTheOutputsScale)
{
    testApplication(scaledCompositor(), "app_wayland_scaled_tests");
    CellsWindow shown(scaledCompositor());
    SceneWindow* window = shown.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->drawsOwnFrames());
    Colours colours = firstColours();
    shown.show(colours);
    ASSERT_TRUE(shown.waitForCells(colours, {200, 150})) << "400×300 at two pixels to the unit";
    EXPECT_EQ(window->devicePixelRatio(), 2);
    EXPECT_EQ(window->effectiveDevicePixelRatio(), 2) << "the ratio the scene's items make their pictures at";

    EXPECT_EQ(shown.firstChangeNotShown(colours, {200, 150}, 4, 7), std::nullopt) << "one cell changed at a time";
}

} // namespace
} // namespace qv::test
