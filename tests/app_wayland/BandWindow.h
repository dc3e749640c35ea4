#pragma once

#include "scene/qt/items/ProgressBar.h"
#include "scene/qt/window/SceneWindow.h"
#include "tests/app_wayland/CellsWindow.h"

#include <QImage>
#include <QQmlEngine>

#include <memory>
#include <optional>
#include <vector>

namespace qv::test {

// A scene window with a shimmering bar over a gradient, at positions and a
// size of part pixels, on the compositor or the X server the test program's
// application is a client of; a half-clear red box that may lie over part of
// it, a picture that lies over it but is clear there, a second shimmering
// bar over part of it, and the opacity of the card it lies on.
class BandWindow {
public:
    explicit BandWindow(const std::string& xDisplay);

    [[nodiscard]] SceneWindow* window() const { return m_window.get(); }
    [[nodiscard]] ProgressBar* bar() const;
    // The bar drawn after it and over part of it, shown with setTwoBars.
    [[nodiscard]] ProgressBar* secondBar() const;
    // The date of every bar.
    void setDate(double date);
    [[nodiscard]] XScreen& screen() { return m_screen; }
    void show();
    // The window draws the band itself where it can, or never.
    void setLayerOn(bool on);
    void setCovered(bool covered);
    void setClearOver(bool over);
    void setTwoBars(bool two);
    void setCardOpacity(qreal opacity);
    // Dates that take the band across the bar, over its ends and over its
    // middle, each step showing it elsewhere.
    [[nodiscard]] static std::vector<double> sweep();
    // Each date of the sweep as the screen shows it with the bar in the scene.
    [[nodiscard]] std::vector<QImage> shownInTheScene();

    // The window's pixels as the renderer draws them (a grab), opaque.
    [[nodiscard]] QImage grabbed() const;
    // Sets each date of the sweep in turn and waits until the screen shows
    // its picture: the first step (from 0) that never did, if any.
    [[nodiscard]] std::optional<size_t> firstStepNotShown(const std::vector<QImage>& pictures);
    // Waits until the screen shows `picture` where the window is.
    [[nodiscard]] bool waitForScreen(const QImage& picture);
    // What the screen shows where the window is, once it shows the window.
    [[nodiscard]] std::optional<QImage> shown();

private:
    [[nodiscard]] std::optional<QRect> placeOnScreen(const QImage& screen) const;

    QQmlEngine m_engine;
    std::unique_ptr<SceneWindow> m_window;
    XScreen m_screen;
};

} // namespace qv::test
