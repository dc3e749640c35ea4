#pragma once

#include "scene/qt/window/FrameTally.h"

#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QAbstractNativeEventFilter;
class QQuickRenderControl;
struct wl_surface;

namespace qv {

class BandLayer;
class ShimmeringBar;
class WaylandBuffers;
class X11Frames;

// The window the full scene is drawn in. With Qt Quick's software renderer
// it draws each frame itself and hands over only the region that changed:
// under a Wayland compositor into shared-memory buffers of its own
// (WaylandBuffers), instead of through Qt's backing store, which copies the
// whole picture into a fresh buffer for every frame while the compositor
// holds the last one; on an X server from a picture of its own put on the
// window (X11Frames), instead of through Qt's backing store, which waits on
// the server before every frame. With OpenGL it is a Qt Quick window like
// any other. Either way it stays the real window: input, focus, title, size
// and full screen are Qt's own. Drawing its own frames under Wayland, it is
// frameless, as the preview is anyway: Qt would draw a window frame into its
// own buffers.
class SceneWindow : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT

public:
    SceneWindow();
    ~SceneWindow() override;

    // Whether frames go through buffers of the window's own.
    [[nodiscard]] bool drawsOwnFrames() const { return m_buffers || m_xFrames; }

    // A bar that shimmers, or no longer does: drawing its own frames, the
    // window may draw the bar's band itself (BandLayer).
    void offerBands(ShimmeringBar* bar);
    // A band in the window's layer moved: a step of the layer, drawn without
    // a frame of Qt Quick.
    void stepBands();
    // Off, every bar draws its band in its own picture, as on other paths.
    void setBandLayerOn(bool on);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    SceneWindow(std::unique_ptr<WaylandBuffers> buffers, std::unique_ptr<X11Frames> xFrames);
    void keepFrameless();
    [[nodiscard]] bool configured() const;
    void requestFrame();
    void schedule();
    // Unless `onlyAStep`, whatever was asked for: a whole frame or a step.
    void drawFrame(bool onlyAStep = false);
    // The whole frame, through Qt Quick, with the bands over it: the pixels painted.
    [[nodiscard]] QRegion drawScene(QImage& picture, bool blank, qreal ratio);
    void drawGrabbedBands();
    // Draws the scene into `picture`, which holds the last frame shown
    // unless it is `blank`; returns what was painted, in the window's units.
    [[nodiscard]] QRegion renderInto(QImage& picture, bool blank, qreal ratio);
    // Under Wayland, the picture drawn into is brought up to the last one
    // shown outside what the frame painted whole (WaylandBuffers::catchUp).
    void catchUp(const QRegion& repainted);
    // The picture the next frame is drawn into, and how it is shown.
    [[nodiscard]] QImage* nextPicture(qreal ratio);
    [[nodiscard]] bool nextIsBlank() const;
    void present(const QRegion& painted);
    [[nodiscard]] wl_surface* surface();
    void forgetSurface();

    // One of them, or neither (OpenGL, or a display whose pixels do not fit).
    std::unique_ptr<WaylandBuffers> m_buffers;
    std::unique_ptr<X11Frames> m_xFrames;
    // Hands the window manager's sync requests to m_xFrames, while it lasts.
    std::unique_ptr<QAbstractNativeEventFilter> m_syncRequests;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<BandLayer> m_bands;
    FrameTally m_tally;
    wl_surface* m_surface = nullptr;
    bool m_frameWanted = false;
    bool m_bandsWanted = false;
    bool m_bandLayerOn = true;
    bool m_framePosted = false;
    bool m_drawing = false;
    // In drawFrame: a step asked for meanwhile waits for the next frame.
    bool m_inFrame = false;
    // Something else drew the scene (a grab): the next frame paints it whole.
    bool m_repaintWhole = false;
};

} // namespace qv
