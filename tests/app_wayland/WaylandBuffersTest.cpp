// A window's own buffers on weston, paced by a clock of the test's: frames far
// apart are shown without asking weston when it shows them (each such answer
// costs the window a wake-up), frames close together wait for it, and it is
// asked at least once a second. However frames are paced, none is drawn into
// the buffer weston holds, and each shows.
#include "scene/qt/window/WaylandBuffers.h"
#include "tests/app_wayland/CellsWindow.h"
#include "tests/app_wayland/TestCompositor.h"
#include "tests/support/TestApplication.h"

#include <QPainter>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

constexpr QSize windowSize{200, 150};

// Colours nothing else on weston's screen shows, one for each frame and round.
QRgb frameColour(int frame, int round)
{
    return qRgb(230, 20 + 20 * frame, 10 + 40 * round);
}

class WaylandBuffersOnWeston : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(buffers) << "weston offers shared memory";
        buffers->setClock([this] { return now; });
        window.setSurfaceType(QSurface::RasterSurface);
        window.setFlags(Qt::FramelessWindowHint);
        window.resize(windowSize);
        window.show();
        ASSERT_TRUE(runUntil([&] { return window.handle() && window.handle()->isExposed(); }))
            << "weston configures the window";
        surface = static_cast<wl_surface*>(native()->nativeResourceForWindow("surface", &window));
        ASSERT_TRUE(surface);
    }

    static QPlatformNativeInterface* native() { return QGuiApplication::platformNativeInterface(); }

    // The picture of the next frame, once a buffer weston does not hold is free.
    QImage& nextPicture()
    {
        QImage* picture = nullptr;
        EXPECT_TRUE(runUntil([&] { return (picture = buffers->next(windowSize, true)) != nullptr; }))
            << "a buffer comes free";
        if (!picture)
            throw std::runtime_error("no buffer came free");
        EXPECT_NE(picture->constBits(), shownBits) << "never the buffer weston holds";
        return *picture;
    }

    void present(const QImage& picture, const QRegion& painted)
    {
        buffers->present(surface, painted, 1);
        shownBits = picture.constBits();
    }

    // Draws one frame of plain `colour` and presents it.
    void showColour(QRgb colour)
    {
        QImage& picture = nextPicture();
        picture.fill(colour);
        present(picture, QRegion(picture.rect()));
    }

    // Whether weston comes to show a whole window of `colour`, give or take
    // its pointer: points 10 pixels apart, all over its screen, are counted.
    [[nodiscard]] bool shows(QRgb colour)
    {
        constexpr int step = 10;
        constexpr int enough = (windowSize.width() / step) * (windowSize.height() / step) * 9 / 10;
        return runUntilAskingEvery(20, [&] {
            const QImage picture = screen.picture();
            int matching = 0;
            for (int y = 0; y < picture.height(); y += step) {
                for (int x = 0; x < picture.width(); x += step)
                    matching += (picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
            }
            return matching >= enough;
        });
    }

    [[nodiscard]] bool answered()
    {
        return runUntil([&] { return !buffers->waitingForFrame(); });
    }

    QGuiApplication& gui = testApplication(testCompositor(), "app_wayland_tests");
    XScreen screen{testCompositor().xDisplay()};
    std::unique_ptr<WaylandBuffers> buffers =
        WaylandBuffers::create(static_cast<wl_display*>(native()->nativeResourceForIntegration("wl_display")));
    QWindow window;
    wl_surface* surface = nullptr;
    std::chrono::steady_clock::time_point now{100s};
    const uchar* shownBits = nullptr;
};

TEST_F(WaylandBuffersOnWeston, FramesFarApartAreShownWithoutWaitingForWeston)
{
    showColour(frameColour(0, 0));
    EXPECT_TRUE(buffers->lastFrameAsked()) << "the first frame asks";
    EXPECT_TRUE(answered());
    EXPECT_TRUE(shows(frameColour(0, 0)));

    // One frame each 100 ms, as a bar's shimmer draws them: weston is asked
    // again only once a second has passed since it was last asked.
    for (int frame = 1; frame <= 10; ++frame) {
        now += 100ms;
        showColour(frameColour(frame, 1));
        SCOPED_TRACE(frame);
        EXPECT_EQ(buffers->lastFrameAsked(), frame == 10);
        EXPECT_TRUE(shows(frameColour(frame, 1)));
    }
    EXPECT_TRUE(answered());
}

TEST_F(WaylandBuffersOnWeston, FramesCloseTogetherWaitForWeston)
{
    showColour(frameColour(0, 2));
    ASSERT_TRUE(answered());

    // An animation near the output's pace: each frame waits for weston to
    // show the one before.
    for (int frame = 1; frame <= 6; ++frame) {
        now += 10ms;
        ASSERT_FALSE(buffers->waitingForFrame()) << "weston showed the frame before";
        showColour(frameColour(frame, 3));
        SCOPED_TRACE(frame);
        EXPECT_TRUE(buffers->lastFrameAsked());
        EXPECT_TRUE(buffers->waitingForFrame());
        EXPECT_TRUE(answered());
    }
    EXPECT_TRUE(shows(frameColour(6, 3)));

    // Frames apart by the clock, so mostly unasked, but drawn one right after
    // the other, before releases come back: each goes into a buffer weston
    // does not hold (showColour checks).
    for (int frame = 1; frame <= 6; ++frame) {
        now += 200ms;
        showColour(frameColour(frame, 4));
    }
    EXPECT_TRUE(shows(frameColour(6, 4)));
}

TEST_F(WaylandBuffersOnWeston, ASurfaceMadeAgainAsksAgain)
{
    showColour(frameColour(0, 5));
    ASSERT_TRUE(answered());
    now += 100ms;
    showColour(frameColour(1, 5));
    EXPECT_FALSE(buffers->lastFrameAsked());

    window.hide();
    buffers->reset();
    shownBits = nullptr;
    window.show();
    ASSERT_TRUE(runUntil([&] { return window.handle() && window.handle()->isExposed(); }));
    surface = static_cast<wl_surface*>(native()->nativeResourceForWindow("surface", &window));
    now += 100ms;
    showColour(frameColour(2, 5));
    EXPECT_TRUE(buffers->lastFrameAsked()) << "the new surface's first frame";
    EXPECT_TRUE(answered());
    EXPECT_TRUE(shows(frameColour(2, 5)));
}

// A buffer behind the picture shown (new, or a frame behind) is brought up to
// it only where the new frame did not paint: what the frame painted before
// the catching up stays, whether the window says what it painted whole or
// leaves it to `present`.
TEST_F(WaylandBuffersOnWeston, ABufferBehindCatchesUpAllButWhatTheFrameRepainted)
{
    const QRgb first = frameColour(0, 6) & 0xffffff;
    const QRgb second = frameColour(1, 6) & 0xffffff;
    const QRgb third = frameColour(2, 6) & 0xffffff;
    const QRgb fourth = frameColour(3, 6) & 0xffffff;
    showColour(first);
    // Each frame paints one rectangle, and says so before the picture is
    // read (`catchUp`) or only when it is shown.
    const auto paintNext = [&](QRect rect, QRgb colour, bool sayFirst) -> QImage& {
        now += 100ms;
        QImage& picture = nextPicture();
        EXPECT_FALSE(buffers->nextIsBlank()) << "a buffer of the shown picture's size catches up";
        QPainter(&picture).fillRect(rect, QColor(colour));
        if (sayFirst)
            buffers->catchUp(rect);
        return picture;
    };
    const auto colourAt = [](const QImage& picture, QPoint at) { return picture.pixel(at) & 0xffffff; };

    // A second buffer, new, is the whole first frame behind.
    const QRect secondRect(20, 20, 100, 60);
    QImage& other = paintNext(secondRect, second, true);
    EXPECT_EQ(colourAt(other, {5, 5}), first);
    EXPECT_EQ(colourAt(other, {30, 30}), second);
    present(other, secondRect);

    // The first buffer lags by the second frame's rectangle; the third frame
    // paints over part of it.
    const QRect thirdRect(60, 40, 100, 60);
    QImage& behind = paintNext(thirdRect, third, true);
    EXPECT_EQ(colourAt(behind, {30, 30}), second) << "caught up where only the frame before painted";
    EXPECT_EQ(colourAt(behind, {80, 50}), third) << "where both painted, this frame's own";
    EXPECT_EQ(colourAt(behind, {150, 90}), third);
    EXPECT_EQ(colourAt(behind, {5, 5}), first);
    present(behind, thirdRect);

    // Not told before, `present` catches up with what it is told was painted.
    const QRect fourthRect(0, 120, 40, 20);
    QImage& again = paintNext(fourthRect, fourth, false);
    present(again, fourthRect);
    EXPECT_EQ(colourAt(again, {150, 90}), third);
    EXPECT_EQ(colourAt(again, {30, 30}), second);
    EXPECT_EQ(colourAt(again, {10, 130}), fourth);
    EXPECT_EQ(colourAt(again, {5, 5}), first);

    // Qt's Wayland event threads can stall each other when the application
    // ends with weston's answers still on their way: the test ends on a
    // frame weston is seen to show.
    showColour(fourth);
    EXPECT_TRUE(shows(fourth));
}

} // namespace
} // namespace qv::test
