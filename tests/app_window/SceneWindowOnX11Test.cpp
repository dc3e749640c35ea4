// The scene's window on an X server with the software renderer puts a
// picture of its own on the window, only the region that changed each frame.
// What the server shows, read back from its screen, is checked against the
// scene: through one small change after another, a grab, a window covering
// it and going away again, a hide and show, an unmap and map by another
// client, and a resize; and the window manager told when a resize is drawn.
#include "tests/app_wayland/CellsWindow.h"
#include "tests/app_window/WindowTestApp.h"

#include <QSignalSpy>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <xcb/sync.h>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A plain window of another client laid over part of the screen; the X
// server keeps nothing of what it covers.
class CoveringWindow {
public:
    CoveringWindow(const std::string& display, QRect area, QRgb colour) : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {colour & 0xffffff, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(area.x()),
                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;
    ~CoveringWindow() { xcb_disconnect(m_connection); }

    void remove()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

// Unmaps or maps a window as a window manager does when it minimises or
// restores one: from another client, so that the application sees no hide or
// show of its own, only the server's notices.
void mapFromAnotherClient(const std::string& display, WId window, bool mapped)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const auto id = static_cast<xcb_window_t>(window);
    if (mapped)
        xcb_map_window(connection, id);
    else
        xcb_unmap_window(connection, id);
    // A round trip: the server has done it before the connection closes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

// A window manager's side of the sync protocol: it asks the window to set its
// counter to a value once the next size is drawn, and reads the counter.
class SyncingManager {
public:
    SyncingManager(const std::string& display, WId window)
        : m_connection(xcb_connect(display.c_str(), nullptr)), m_window(static_cast<xcb_window_t>(window))
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, atom("_NET_WM_SYNC_REQUEST_COUNTER"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&m_counter, xcb_get_property_value(reply), sizeof m_counter);
        std::free(reply);
    }
    SyncingManager(const SyncingManager&) = delete;
    SyncingManager& operator=(const SyncingManager&) = delete;
    ~SyncingManager() { xcb_disconnect(m_connection); }

    [[nodiscard]] bool hasCounter() const { return m_counter != XCB_NONE; }

    void request(uint64_t value)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("_NET_WM_SYNC_REQUEST");
        message.data.data32[1] = XCB_CURRENT_TIME;
        message.data.data32[2] = static_cast<uint32_t>(value);
        message.data.data32[3] = static_cast<uint32_t>(value >> 32);
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        // A round trip: the request reaches the window ahead of its resize.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    [[nodiscard]] std::optional<uint64_t> counter()
    {
        xcb_sync_query_counter_reply_t* reply =
            xcb_sync_query_counter_reply(m_connection, xcb_sync_query_counter(m_connection, m_counter), nullptr);
        if (!reply)
            return std::nullopt;
        const uint64_t value = static_cast<uint64_t>(static_cast<uint32_t>(reply->counter_value.hi)) << 32 |
                               reply->counter_value.lo;
        std::free(reply);
        return value;
    }

private:
    xcb_atom_t atom(std::string_view name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    xcb_sync_counter_t m_counter = XCB_NONE;
};

bool shows(const QImage& screen, QPoint at, QRgb colour)
{
    return screen.rect().contains(at) && (screen.pixel(at) & 0xffffff) == (colour & 0xffffff);
}

class SceneWindowOnX11 : public ::testing::Test {
protected:
    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    CellsWindow cellsWindow{windowTestServer().display()};
    SceneWindow* window = cellsWindow.window();
    XScreen& screen = cellsWindow.screen();
    const QSize cell{100, 75};
};

TEST_F(SceneWindowOnX11, TheServerShowsEveryChange)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->drawsOwnFrames()) << "on X with the software renderer";
    Colours colours = firstColours();
    cellsWindow.show(colours);
    ASSERT_TRUE(cellsWindow.waitForCells(colours, cell)) << "the first frame, put whole";

    ASSERT_EQ(cellsWindow.firstChangeNotShown(colours, cell, 10, 5), std::nullopt) << "one cell changed at a time";

    // Pixel for pixel what the renderer draws; a grab draws the scene past
    // the window's picture, and the next frame still shows everything.
    const std::optional<QPoint> origin = cellsWindow.waitForCells(colours, cell);
    ASSERT_TRUE(origin);
    const QImage grabbed = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen.picture().copy(QRect(*origin, grabbed.size())), grabbed);
    colours[7] = colourOf(7, 11);
    cellsWindow.setColours(colours);
    EXPECT_TRUE(cellsWindow.waitForCells(colours, cell));
}

// What another window covered is lost on the server, and put again when it
// is uncovered: what was covered then, changed or not.
TEST_F(SceneWindowOnX11, WhatAnotherWindowCoveredIsPutAgain)
{
    ASSERT_TRUE(window);
    Colours colours = firstColours();
    cellsWindow.show(colours);
    const std::optional<QPoint> origin = cellsWindow.waitForCells(colours, cell);
    ASSERT_TRUE(origin);

    const QRgb cover = qRgb(250, 120, 10);
    CoveringWindow covering(windowTestServer().display(), QRect(*origin + QPoint(50, 40), QSize(250, 200)), cover);
    const QPoint covered = *origin + QPoint(150, 112); // the middle of cell 5
    ASSERT_TRUE(runUntilAskingEvery(20, [&] { return shows(screen.picture(), covered, cover); }));
    // Changed while covered: drawn, but nowhere to be seen yet. (A grab to
    // see it drawn would have the whole scene drawn and put again.)
    QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
    colours[6] = colourOf(6, 1);
    cellsWindow.setColours(colours);
    ASSERT_TRUE(runUntil([&] { return !drawn.isEmpty(); }));

    covering.remove();
    EXPECT_TRUE(cellsWindow.waitForCells(colours, cell)) << "every cell, the changed one and the ones left as they were";
}

// Unmapped, the window loses what it showed; mapped again with nothing in
// the scene changed, no frame would be drawn for a change: the kept picture
// is put whole all the same.
TEST_F(SceneWindowOnX11, MappedAgainByAnotherClientItShowsTheSceneWithNothingChanged)
{
    ASSERT_TRUE(window);
    const Colours colours = firstColours();
    cellsWindow.show(colours);
    const std::optional<QPoint> origin = cellsWindow.waitForCells(colours, cell);
    ASSERT_TRUE(origin);

    mapFromAnotherClient(windowTestServer().display(), window->winId(), false);
    ASSERT_TRUE(runUntil([&] { return !window->isExposed(); }));
    // The screen behind keeps whatever was last drawn there: another colour
    // is laid over it, so that only the window's own frame can show the cells.
    const QRgb cover = qRgb(250, 120, 10);
    CoveringWindow covering(windowTestServer().display(), QRect(*origin, QSize(400, 300)), cover);
    ASSERT_TRUE(runUntilAskingEvery(20, [&] { return shows(screen.picture(), *origin, cover); }));
    covering.remove();
    mapFromAnotherClient(windowTestServer().display(), window->winId(), true);
    EXPECT_TRUE(cellsWindow.waitForCells(colours, cell));
}

TEST_F(SceneWindowOnX11, ShownAgainAndResizedItShowsTheWholeScene)
{
    ASSERT_TRUE(window);
    Colours colours = firstColours();
    cellsWindow.show(colours);
    ASSERT_TRUE(cellsWindow.waitForCells(colours, cell));

    window->hide();
    colours[12] = colourOf(12, 1);
    cellsWindow.setColours(colours);
    window->show();
    ASSERT_TRUE(cellsWindow.waitForCells(colours, cell));

    window->resize(480, 360);
    colours[3] = colourOf(3, 2);
    cellsWindow.setColours(colours);
    EXPECT_TRUE(cellsWindow.waitForCells(colours, {120, 90}));

    window->resize(320, 240);
    EXPECT_TRUE(cellsWindow.waitForCells(colours, {80, 60}));
}

// A window manager resizing the window, or taking it full screen, holds back
// what it shows until the window sets its counter to the value asked for,
// which it does once the new size is put; the high half of the value counts.
TEST_F(SceneWindowOnX11, TheWindowManagerIsToldWhenEachResizeIsDrawn)
{
    ASSERT_TRUE(window);
    Colours colours = firstColours();
    cellsWindow.show(colours);
    ASSERT_TRUE(cellsWindow.waitForCells(colours, cell));
    SyncingManager manager(windowTestServer().display(), window->winId());
    ASSERT_TRUE(manager.hasCounter()) << "Qt offers the protocol where the server has the extension";

    const struct {
        uint64_t value;
        QSize size;
        QSize cell;
    } resizes[] = {
        {5, {480, 360}, {120, 90}},
        {(uint64_t{1} << 32) + 9, {320, 240}, {80, 60}},
    };
    for (const auto& resize : resizes) {
        manager.request(resize.value);
        window->resize(resize.size);
        EXPECT_TRUE(runUntilAskingEvery(10, [&] { return manager.counter() == resize.value; }))
            << "counter " << manager.counter().value_or(0) << ", asked " << resize.value;
        EXPECT_TRUE(cellsWindow.waitForCells(colours, resize.cell));
    }
}

} // namespace
} // namespace qv::test
