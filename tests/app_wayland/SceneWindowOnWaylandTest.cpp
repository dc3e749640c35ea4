// The scene's window under weston with the software renderer draws its own
// frames into buffers of its own, each brought up to date by what changed.
// What weston shows, read from the X screen it draws on, is checked against
// the scene: through one small change after another (each frame drawn into
// another buffer than the one before), a resize and full screen; the
// pointer and the keyboard, given on that X screen, reach the scene. A grab
// or a window shown again leaves nothing stale on screen.
#include "scene/qt/SceneWindow.h"
#include "tests/app_wayland/TestCompositor.h"
#include "tests/support/TestApplication.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace qv::test {
namespace {

constexpr int cells = 16;
constexpr int columns = 4;
// Xvfb's keymap: the key that types "a".
constexpr uint8_t keyA = 38;

// A window of sixteen cells of plain colour; a press or a key says which.
constexpr const char* cellsScene = R"(
import QtQuick
import Quorvalent.Scene
SceneWindow {
    id: window
    width: 400; height: 300
    color: "black"
    property var colours: []
    property int clicked: -1
    property string typed: ""
    Item {
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => window.typed += event.text
    }
    Grid {
        columns: 4
        Repeater {
            model: 16
            Rectangle {
                required property int index
                width: window.width / 4; height: window.height / 4
                color: window.colours[index] ?? "black"
                MouseArea { anchors.fill: parent; onClicked: window.clicked = index }
            }
        }
    }
}
)";

using Colours = std::array<QRgb, cells>;

// Colours no part of weston's desktop shows, one for each cell and change.
QRgb colourOf(int cell, int change)
{
    return qRgb(40 + 20 * change, 10 + 15 * cell, 230);
}

Colours firstColours()
{
    Colours colours{};
    for (int cell = 0; cell < cells; ++cell)
        colours[size_t(cell)] = colourOf(cell, 0);
    return colours;
}

// The X screen weston draws on: read back, and given input.
class XScreen {
public:
    explicit XScreen(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr)) {}
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    ~XScreen() { xcb_disconnect(m_connection); }

    [[nodiscard]] QImage picture() const
    {
        const xcb_screen_t* screen = root();
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0U),
            nullptr);
        if (!reply)
            return {};
        const QImage shown(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                           QImage::Format_RGB32);
        QImage copy = shown.copy();
        free(reply);
        return copy;
    }

    void movePointer(QPoint to)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root()->root, int16_t(to.x()),
                            int16_t(to.y()), 0);
        xcb_flush(m_connection);
    }

    // Out of weston's output, whose pointer would hide part of a picture.
    void movePointerAway()
    {
        movePointer(QPoint(root()->width_in_pixels - 1, root()->height_in_pixels - 1));
    }

    void click(QPoint at)
    {
        movePointer(at);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
        xcb_flush(m_connection);
    }

    void type(uint8_t key)
    {
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
        xcb_flush(m_connection);
    }

private:
    [[nodiscard]] const xcb_screen_t* root() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }

    xcb_connection_t* m_connection;
};

// Where the window's cells of `size` lie on the screen, when every one of
// them shows its colour edge to edge: the top-left corner of the first.
std::optional<QPoint> cellsShown(const QImage& screen, const Colours& colours, QSize size)
{
    std::optional<QPoint> origin;
    for (int y = 0; y < screen.height() && !origin; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if ((row[x] & 0xffffff) == (colours[0] & 0xffffff)) {
                origin = QPoint(x, y);
                break;
            }
        }
    }
    if (!origin)
        return std::nullopt;
    for (int cell = 0; cell < cells; ++cell) {
        const QRect rect(*origin + QPoint(cell % columns * size.width(), cell / columns * size.height()), size);
        for (const QPoint point : {rect.center(), rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
            if (!screen.rect().contains(point) || (screen.pixel(point) & 0xffffff) != (colours[size_t(cell)] & 0xffffff))
                return std::nullopt;
        }
    }
    return origin;
}

class SceneWindowOnWayland : public ::testing::Test {
protected:
    SceneWindowOnWayland()
    {
        QQmlComponent component(&engine);
        component.setData(cellsScene, QUrl());
        window.reset(qobject_cast<SceneWindow*>(component.create()));
        if (!window)
            ADD_FAILURE() << component.errorString().toStdString();
        screen.movePointerAway();
    }

    void show(const Colours& colours)
    {
        setColours(colours);
        window->show();
        window->requestActivate();
    }

    void setColours(const Colours& colours)
    {
        QVariantList list;
        for (const QRgb colour : colours)
            list.append(QColor(colour));
        window->setProperty("colours", list);
    }

    // Waits until weston shows the cells in their colours at `size` each,
    // once: a stale cell shows in the frame it is drawn in, and stays.
    std::optional<QPoint> waitForCells(const Colours& colours, QSize size)
    {
        std::optional<QPoint> origin;
        runUntilAskingEvery(20, [&] {
            if (!origin)
                origin = cellsShown(screen.picture(), colours, size);
            return origin.has_value();
        });
        return origin;
    }

    QGuiApplication& gui = testApplication(testCompositor(), "app_wayland_tests"); // before anything of Qt's
    QQmlEngine engine;
    std::unique_ptr<SceneWindow> window;
    XScreen screen{testCompositor().xDisplay()};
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

    // The middle of the third cell of the second row.
    screen.click(*origin + QPoint(2 * 100 + 50, 75 + 37));
    EXPECT_TRUE(runUntil([&] { return window->property("clicked").toInt() == 6; }))
        << "pressed on cell " << window->property("clicked").toInt();

    screen.type(keyA);
    EXPECT_TRUE(runUntil([&] { return window->property("typed").toString() == u"a"; }))
        << "typed \"" << window->property("typed").toString().toStdString() << '"';
}

} // namespace
} // namespace qv::test
