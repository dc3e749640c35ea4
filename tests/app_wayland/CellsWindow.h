#pragma once

#include "scene/qt/window/SceneWindow.h"
#include "tests/support/WaylandCompositor.h"

#include <QImage>
#include <QQmlEngine>

#include <xcb/xcb.h>

#include <array>
#include <memory>
#include <optional>

namespace qv::test {

constexpr int cells = 16;
constexpr int cellColumns = 4;

using Colours = std::array<QRgb, cells>;

// Colours no part of weston's desktop shows, one for each cell and change.
[[nodiscard]] QRgb colourOf(int cell, int change);
[[nodiscard]] Colours firstColours();

// The X screen weston draws on: read back, and given input.
class XScreen {
public:
    explicit XScreen(const std::string& display);
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    ~XScreen();

    [[nodiscard]] QImage picture() const;
    void movePointer(QPoint to);
    // Out of weston's output, whose pointer would hide part of a picture.
    void movePointerAway();
    void click(QPoint at);
    void type(uint8_t key);

private:
    [[nodiscard]] const xcb_screen_t* root() const;

    xcb_connection_t* m_connection;
};

// Whether two pixels show the same colour, whatever their alpha.
[[nodiscard]] bool sameColour(QRgb a, QRgb b);
// The top-left corner of what shows `colour` on `screen`, if anything does:
// weston's pointer may hide the corner itself.
[[nodiscard]] std::optional<QPoint> cornerOf(const QImage& screen, QRgb colour);
// The scene window `qml` makes, or none, the test failing with QML's error.
[[nodiscard]] std::unique_ptr<SceneWindow> sceneWindowOf(QQmlEngine& engine, const char* qml);

// Where the window's cells of `size` pixels lie on the screen, when every one
// of them shows its colour edge to edge: the top-left corner of the first.
[[nodiscard]] std::optional<QPoint> cellsShown(const QImage& screen, const Colours& colours, QSize size);

// A scene window of sixteen cells of plain colour, 400×300, on the
// compositor or the X server the test program's application is a client of;
// a press or a key says which (its properties `clicked` and `typed`).
class CellsWindow {
public:
    explicit CellsWindow(const WaylandCompositor& compositor);
    // Read back from the X server at `xDisplay`, where the window is shown.
    explicit CellsWindow(const std::string& xDisplay);

    [[nodiscard]] SceneWindow* window() const { return m_window.get(); }
    [[nodiscard]] XScreen& screen() { return m_screen; }
    void show(const Colours& colours);
    void setColours(const Colours& colours);
    // Waits until the screen shows the cells in their colours at `size` pixels
    // each, once: a stale cell shows in the frame it is drawn in, and stays.
    [[nodiscard]] std::optional<QPoint> waitForCells(const Colours& colours, QSize size);
    // Changes `changes` cells one after another, each `stride` cells on from
    // the one before, and waits until each change shows: the first change
    // (from 1) that never did, if any.
    [[nodiscard]] std::optional<int> firstChangeNotShown(Colours& colours, QSize size, int changes, int stride);

private:
    QQmlEngine m_engine;
    std::unique_ptr<SceneWindow> m_window;
    XScreen m_screen;
};

} // namespace qv::test
