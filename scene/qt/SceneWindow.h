#pragma once

#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickRenderControl;
struct wl_surface;

namespace qv {

class WaylandBuffers;

// The window the full scene is drawn in. Under a Wayland compositor with Qt
// Quick's software renderer it draws each frame itself, into shared-memory
// buffers of its own that are brought up to date by the region that changed
// (WaylandBuffers), instead of through Qt's backing store, which copies the
// whole picture into a fresh buffer for every frame while the compositor
// holds the last one. Anywhere else it is a Qt Quick window like any other.
// Either way it stays the real window: input, focus, title, size and full
// screen are Qt's own. Drawing its own frames, it is frameless, as the
// preview is anyway: Qt would draw a window frame into its own buffers.
class SceneWindow : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT

public:
    SceneWindow();
    ~SceneWindow() override;

    // Whether frames go through buffers of the window's own.
    [[nodiscard]] bool drawsOwnFrames() const { return m_buffers != nullptr; }

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    explicit SceneWindow(std::unique_ptr<WaylandBuffers> buffers);
    void keepFrameless();
    [[nodiscard]] bool configured() const;
    void requestFrame();
    void drawFrame();
    // Draws the scene into `picture`, which holds the last frame shown
    // unless the buffers say it is blank; returns the pixels painted.
    [[nodiscard]] QRegion renderInto(QImage& picture, qreal ratio);
    [[nodiscard]] wl_surface* surface();
    void forgetSurface();

    std::unique_ptr<WaylandBuffers> m_buffers;
    std::unique_ptr<QQuickRenderControl> m_control;
    wl_surface* m_surface = nullptr;
    bool m_frameWanted = false;
    bool m_framePosted = false;
    bool m_drawing = false;
    // Something else drew the scene (a grab): the next frame paints it whole.
    bool m_repaintWhole = false;
};

} // namespace qv
