// The scene's window under weston with the software renderer draws its own
// frames into buffers of its own, each brought up to date by what changed.
// What weston shows, read from the X screen it draws on, is checked against
// the scene: through one small change after another (each frame drawn into
// another buffer than the one before), a resize and full screen; the
// pointer and the keyboard, given on that X screen, reach the scene. A grab
// or a window shown again leaves nothing stale on screen. The shimmer's band,
// drawn by the window itself into whichever buffer comes next, shows what
// the renderer draws.
#include "tests/app_wayland/BandWindow.h"
#include "tests/app_wayland/CellsWindow.h"
#include "tests/app_wayland/TestCompositor.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestApplication.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Xvfb's keymap: the key that types "a".
constexpr uint8_t keyA = 38;

class SceneWindowOnWayland : public ::testing::Test {
protected:
    void show(const Colours& colours) { cellsWindow.show(colours); }
    void setColours(const Colours& colours) { cellsWindow.setColours(colours); }
    std::optional<QPoint> waitForCells(const Colours& colours, QSize size)
    {
        return cellsWindow.waitForCells(colours, size);
    }

    QGuiApplication& gui = testApplication(testCompositor(), "app_wayland_tests"); // before anything of Qt's
    CellsWindow cellsWindow{testCompositor()};
    SceneWindow* window = cellsWindow.window();
    XScreen& screen = cellsWindow.screen();
};

TEST_F(SceneWindowOnWayland, WestonShowsEveryChangeDrawnIntoEitherBuffer)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->drawsOwnFrames()) << "under Wayland with the software renderer";
    Colours colours = firstColours();
    show(colours);
    ASSERT_TRUE(waitForCells(colours, {100, 75})) << "the first frame, painted whole";

    // One cell at a time, each change drawn into the buffer the compositor
    // does not hold, which missed the change before it.
    for (int change = 1; change <= 10; ++change) {
        const int cell = (change * 5) % cells;
        colours[size_t(cell)] = colourOf(cell, change);
        setColours(colours);
        ASSERT_TRUE(waitForCells(colours, {100, 75})) << "after change " << change << " to cell " << cell;
    }

    // A grab draws the scene past the window's buffers; the window's next
    // frame still shows everything.
    const QImage grabbed = window->grabWindow();
    EXPECT_EQ(grabbed.pixel(250, 112) & 0xffffff, colours[6] & 0xffffff);
    colours[7] = colourOf(7, 11);
    setColours(colours);
    EXPECT_TRUE(waitForCells(colours, {100, 75}));
}

// Closed and shown again, it draws on the surface Qt makes anew.
TEST_F(SceneWindowOnWayland, ShownAgainItDrawsTheWholeScene)
{
    ASSERT_TRUE(window);
    Colours colours = firstColours();
    show(colours);
    ASSERT_TRUE(waitForCells(colours, {100, 75}));

    window->hide();
    colours[12] = colourOf(12, 1);
    setColours(colours);
    window->show();
    EXPECT_TRUE(waitForCells(colours, {100, 75}));
}

TEST_F(SceneWindowOnWayland, ResizedAndFullScreenItDrawsItsNewSize)
{
    ASSERT_TRUE(window);
    Colours colours = firstColours();
    show(colours);
    ASSERT_TRUE(waitForCells(colours, {100, 75}));

    window->resize(480, 360);
    colours[3] = colourOf(3, 1);
    setColours(colours);
    EXPECT_TRUE(waitForCells(colours, {120, 90}));

    window->showFullScreen();
    const std::optional<QPoint> fullScreen = waitForCells(colours, {320, 200});
    ASSERT_TRUE(fullScreen) << "the whole of weston's 1280×800 output";

    window->showNormal();
    colours[9] = colourOf(9, 2);
    setColours(colours);
    EXPECT_TRUE(waitForCells(colours, {120, 90}));
}

TEST_F(SceneWindowOnWayland, PointerAndKeyboardReachTheScene)
{
    ASSERT_TRUE(window);
    const Colours colours = firstColours();
    show(colours);
    const std::optional<QPoint> origin = waitForCells(colours, {100, 75});
    ASSERT_TRUE(origin);
    ASSERT_TRUE(runUntil([&] { return window->isActive(); })) << "weston gives the new window the focus";
    EXPECT_EQ(window->frameMargins(), QMargins()) << "no frame of Qt's shifts what is pressed";

    // Just inside the top-left corner of the window: the first cell.
    screen.click(*origin + QPoint(1, 1));
    EXPECT_TRUE(runUntil([&] { return window->property("clicked").toInt() == 0; }))
        << "pressed on cell " << window->property("clicked").toInt();

    // The middle of the third cell of the second row.
    screen.click(*origin + QPoint(2 * 100 + 50, 75 + 37));
    EXPECT_TRUE(runUntil([&] { return window->property("clicked").toInt() == 6; }))
        << "pressed on cell " << window->property("clicked").toInt();

    screen.type(keyA);
    EXPECT_TRUE(runUntil([&] { return window->property("typed").toString() == u"a"; }))
        << "typed \"" << window->property("typed").toString().toStdString() << '"';
}

TEST(BandLayerOnWayland, EveryStepOfASweepShowsWhatTheSceneShows)
{
    testApplication(testCompositor(), "app_wayland_tests");
    BandWindow bands(testCompositor().xDisplay());
    ASSERT_TRUE(bands.window() && bands.bar());
    ASSERT_TRUE(bands.window()->drawsOwnFrames());
    bands.show();
    const std::vector<QImage> expected = bands.shownInTheScene();
    ASSERT_EQ(expected.size(), BandWindow::sweep().size());
    ASSERT_TRUE(runUntil([&] { return bands.bar()->inBandLayer(); }));
    QSignalSpy rendered(bands.window(), &QQuickWindow::afterRendering);
    EXPECT_EQ(bands.firstStepNotShown(expected), std::nullopt);
    EXPECT_EQ(rendered.count(), 0) << "a step draws no frame of Qt Quick";
}

} // namespace
} // namespace qv::test
