#include "tests/app_wayland/CellsWindow.h"

#include "tests/support/QtWait.h"

#include <QQmlComponent>

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace qv::test {

namespace {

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

} // namespace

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

XScreen::XScreen(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr)) {}

XScreen::~XScreen()
{
    xcb_disconnect(m_connection);
}

const xcb_screen_t* XScreen::root() const
{
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

QImage XScreen::picture() const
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

void XScreen::movePointer(QPoint to)
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root()->root, int16_t(to.x()),
                        int16_t(to.y()), 0);
    xcb_flush(m_connection);
}

void XScreen::movePointerAway()
{
    movePointer(QPoint(root()->width_in_pixels - 1, root()->height_in_pixels - 1));
}

void XScreen::click(QPoint at)
{
    movePointer(at);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
    xcb_flush(m_connection);
}

void XScreen::type(uint8_t key)
{
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root()->root, 0, 0, 0);
    xcb_flush(m_connection);
}

bool sameColour(QRgb a, QRgb b)
{
    return (a & 0xffffff) == (b & 0xffffff);
}

std::unique_ptr<SceneWindow> sceneWindowOf(QQmlEngine& engine, const char* qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<SceneWindow> window(qobject_cast<SceneWindow*>(component.create()));
    if (!window)
        ADD_FAILURE() << component.errorString().toStdString();
    return window;
}

std::optional<QPoint> cornerOf(const QImage& screen, QRgb colour)
{
    int left = screen.width();
    int top = screen.height();
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < left; ++x) {
            if (sameColour(row[x], colour)) {
                left = x;
                top = std::min(top, y);
                break;
            }
        }
    }
    if (left == screen.width())
        return std::nullopt;
    return QPoint(left, top);
}

std::optional<QPoint> cellsShown(const QImage& screen, const Colours& colours, QSize size)
{
    const std::optional<QPoint> origin = cornerOf(screen, colours[0]);
    if (!origin)
        return std::nullopt;
    for (int cell = 0; cell < cells; ++cell) {
        const QRect rect(*origin + QPoint(cell % cellColumns * size.width(), cell / cellColumns * size.height()), size);
        // A cell left stale is stale whole; one of its points may lie under
        // weston's pointer.
        int matching = 0;
        for (const QPoint point : {rect.center(), rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
            matching += screen.rect().contains(point) && sameColour(screen.pixel(point), colours[size_t(cell)]);
        if (matching < 4)
            return std::nullopt;
    }
    return origin;
}

CellsWindow::CellsWindow(const WaylandCompositor& compositor) : CellsWindow(compositor.xDisplay()) {}

CellsWindow::CellsWindow(const std::string& xDisplay) : m_screen(xDisplay)
{
    m_window = sceneWindowOf(m_engine, cellsScene);
    m_screen.movePointerAway();
}

void CellsWindow::show(const Colours& colours)
{
    setColours(colours);
    m_window->show();
    m_window->requestActivate();
}

void CellsWindow::setColours(const Colours& colours)
{
    QVariantList list;
    for (const QRgb colour : colours)
        list.append(QColor(colour));
    m_window->setProperty("colours", list);
}

std::optional<QPoint> CellsWindow::waitForCells(const Colours& colours, QSize size)
{
    std::optional<QPoint> origin;
    runUntilAskingEvery(20, [&] {
        if (!origin)
            origin = cellsShown(m_screen.picture(), colours, size);
        return origin.has_value();
    });
    return origin;
}

std::optional<int> CellsWindow::firstChangeNotShown(Colours& colours, QSize size, int changes, int stride)
{
    for (int change = 1; change <= changes; ++change) {
        const int cell = (change * stride) % cells;
        colours[size_t(cell)] = colourOf(cell, change);
        setColours(colours);
        if (!waitForCells(colours, size))
            return change;
    }
    return std::nullopt;
}

} // namespace qv::test
