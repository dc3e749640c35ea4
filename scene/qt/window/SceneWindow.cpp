#include "scene/qt/window/SceneWindow.h"

#include "scene/qt/window/BandLayer.h"
#include "scene/qt/window/WaylandBuffers.h"
#include "scene/qt/window/X11Frames.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QScopeGuard>
#include <QtQuick/private/qquickwindow_p.h>
#include <QtQuick/private/qsgsoftwarerenderer_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <cmath>

namespace qv {

namespace {

// Whether Qt Quick draws with its software renderer, asked as Qt decides it:
// the application's own choice, else the environment's. (graphicsApi() tells
// only the hardware interface that would be used.)
bool softwareRenderer()
{
    QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QMLSCENE_DEVICE");
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QT_QUICK_BACKEND");
    return backend == u"software" || backend == u"softwarecontext";
}

// Buffers of the window's own where Qt's backing store would copy the whole
// picture for every frame: Wayland with the software renderer.
std::unique_ptr<WaylandBuffers> ownFrameBuffers()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !softwareRenderer())
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    return WaylandBuffers::create(static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")));
}

// A picture of the window's own put on it where Qt's backing store would wait
// on the server before every frame: an X server with the software renderer.
std::unique_ptr<X11Frames> ownX11Frames()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !softwareRenderer())
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    return X11Frames::create(static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")));
}

// The renderer paints in the window's own units, the buffers are in pixels.
QRegion inPixels(const QRegion& region, qreal ratio)
{
    if (ratio == 1)
        return region;
    QRegion pixels;
    for (const QRect& rect : region)
        pixels += QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
    return pixels;
}

// The pixels that `region`, in the window's own units, covers whole: where
// the renderer painted every pixel anew.
QRegion wholePixels(const QRegion& region, qreal ratio)
{
    if (ratio == 1)
        return region;
    QRegion pixels;
    for (const QRect& rect : region) {
        const QPoint from(static_cast<int>(std::ceil(rect.x() * ratio)), static_cast<int>(std::ceil(rect.y() * ratio)));
        const QPoint to(static_cast<int>(std::floor((rect.x() + rect.width()) * ratio)),
                        static_cast<int>(std::floor((rect.y() + rect.height()) * ratio)));
        if (to.x() > from.x() && to.y() > from.y())
            pixels += QRect(from, QSize(to.x() - from.x(), to.y() - from.y()));
    }
    return pixels;
}

// The window manager's requests to be told when the window has drawn its new
// size, which arrive among Qt's own events; Qt still sees them.
class SyncRequests : public QAbstractNativeEventFilter {
public:
    SyncRequests(QWindow& window, X11Frames& frames) : m_window(window), m_frames(frames)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType == "xcb_generic_event_t" && m_window.handle())
            m_frames.takeSyncRequest(static_cast<const xcb_generic_event_t*>(message),
                                     static_cast<xcb_window_t>(m_window.handle()->winId()));
        return false;
    }

private:
    QWindow& m_window;
    X11Frames& m_frames;
};

} // namespace

// At most one of them is made: they ask for different platforms.
SceneWindow::SceneWindow() : SceneWindow(ownFrameBuffers(), ownX11Frames()) {}

SceneWindow::SceneWindow(std::unique_ptr<WaylandBuffers> buffers, std::unique_ptr<X11Frames> xFrames)
    : QQuickWindow(buffers || xFrames ? new QQuickRenderControl : static_cast<QQuickRenderControl*>(nullptr)),
      m_buffers(std::move(buffers)), m_xFrames(std::move(xFrames))
{
    if (!drawsOwnFrames())
        return;
    m_control.reset(QQuickWindowPrivate::get(this)->renderControl);
    m_bands = std::make_unique<BandLayer>();
    // A window without Qt's render loop would be made for OpenGL.
    setSurfaceType(QSurface::RasterSurface);
    if (m_buffers)
        keepFrameless();
    if (m_xFrames)
        m_syncRequests = std::make_unique<SyncRequests>(*this, *m_xFrames);
    connect(m_control.get(), &QQuickRenderControl::renderRequested, this, &SceneWindow::requestFrame);
    connect(m_control.get(), &QQuickRenderControl::sceneChanged, this, &SceneWindow::requestFrame);
    connect(
        this, &QQuickWindow::afterRendering, this,
        [this] {
            if (m_drawing)
                return;
            drawGrabbedBands();
            m_repaintWhole = true;
            requestFrame();
        },
        Qt::DirectConnection);
    if (m_buffers) {
        m_buffers->setOnReady([this] {
            if (m_frameWanted || m_bandsWanted)
                schedule();
        });
    }
}

SceneWindow::~SceneWindow()
{
    // The render control goes first, releasing the scene while the window
    // still stands.
    m_control.reset();
}

bool SceneWindow::event(QEvent* event)
{
    if (m_buffers && event->type() == QEvent::Show)
        keepFrameless();
    if (drawsOwnFrames()) {
        const bool surfaceGoes = event->type() == QEvent::Hide ||
                                 (event->type() == QEvent::PlatformSurface &&
                                  static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                      QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed);
        if (surfaceGoes)
            forgetSurface();
    }
    // On X, frames come at Qt's pace for the screen, as its own render loop
    // draws them.
    if (m_xFrames && event->type() == QEvent::UpdateRequest) {
        drawFrame();
        return true;
    }
    return QQuickWindow::event(event);
}

void SceneWindow::exposeEvent(QExposeEvent* event)
{
    QQuickWindow::exposeEvent(event);
    if (m_xFrames)
        m_xFrames->exposed();
    if (drawsOwnFrames() && configured())
        requestFrame();
}

// Qt draws a frame around a Wayland window into its own buffers, which this
// window does not use, and counts it in what is pressed where: it is kept
// frameless, whatever flags were given since, before it is shown.
void SceneWindow::keepFrameless()
{
    if (!flags().testFlag(Qt::FramelessWindowHint))
        setFlags(flags() | Qt::FramelessWindowHint);
}

void SceneWindow::requestFrame()
{
    m_frameWanted = true;
    schedule();
}

void SceneWindow::offerBands(ShimmeringBar* bar)
{
    if (m_bands)
        m_bands->offer(bar);
}

void SceneWindow::setBandLayerOn(bool on)
{
    m_bandLayerOn = on;
    if (!m_bands)
        return;
    requestFrame();
}

// A step that no frame waits for is drawn at once, as soon as every bar of
// the layer has taken the step's date: the clock's timer is then the step's
// only wake-up, where a frame at Qt's pace would wait on a timer of its own.
// What cannot be drawn yet waits for the next frame.
void SceneWindow::stepBands()
{
    m_bandsWanted = true;
    if (!m_frameWanted && !m_inFrame && m_bands->stepsAtOneDate())
        drawFrame(true);
    if (m_bandsWanted)
        schedule();
}

// On X at Qt's pace for the screen; under Wayland when the compositor asks
// for the next frame.
void SceneWindow::schedule()
{
    if (m_xFrames) {
        requestUpdate();
        return;
    }
    if (m_framePosted || m_buffers->waitingForFrame())
        return;
    m_framePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_framePosted = false;
            drawFrame();
        },
        Qt::QueuedConnection);
}

wl_surface* SceneWindow::surface()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* current = static_cast<wl_surface*>(native ? native->nativeResourceForWindow("surface", this) : nullptr);
    if (current != m_surface) {
        m_buffers->reset();
        m_surface = current;
    }
    return m_surface;
}

void SceneWindow::forgetSurface()
{
    if (m_xFrames)
        m_xFrames->reset();
    if (m_buffers)
        m_buffers->reset();
    m_surface = nullptr;
}

bool SceneWindow::configured() const
{
    // Shown again, the window still counts as exposed before the compositor
    // has configured its new surface, and a buffer attached then is a
    // protocol error that ends the connection: the platform window knows.
    return isExposed() && handle() && handle()->isExposed();
}

QImage* SceneWindow::nextPicture(qreal ratio)
{
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const bool opaque = color().alpha() == 255;
    if (m_xFrames)
        return m_xFrames->next(static_cast<xcb_window_t>(winId()), pixels, opaque);
    if (m_buffers->waitingForFrame() || !surface())
        return nullptr;
    return m_buffers->next(pixels, opaque);
}

bool SceneWindow::nextIsBlank() const
{
    return m_xFrames ? m_xFrames->nextIsBlank() : m_buffers->nextIsBlank();
}

void SceneWindow::present(const QRegion& painted)
{
    if (m_xFrames)
        m_xFrames->present(painted);
    else
        m_buffers->present(m_surface, painted, static_cast<int>(handle()->devicePixelRatio()));
}

void SceneWindow::drawFrame(bool onlyAStep)
{
    if ((!m_frameWanted && !m_bandsWanted) || !configured() || m_inFrame)
        return;
    m_inFrame = true;
    const auto done = qScopeGuard([this] { m_inFrame = false; });
    const qreal ratio = devicePixelRatio();
    QImage* picture = nextPicture(ratio);
    if (!picture)
        return;
    // At a fractional ratio the renderer also paints pixels its dirty region
    // only partly covers, which a catching up after the frame would overwrite
    // with the last frame's: the buffer catches up whole before it is drawn.
    if (ratio != std::floor(ratio))
        catchUp(QRegion());
    QElapsedTimer timer;
    timer.start();
    const bool blank = nextIsBlank();
    const bool wholeFrame = m_frameWanted || blank || !m_bands->steps();
    // A new picture is painted whole, by a frame at Qt's pace.
    if (wholeFrame && onlyAStep) {
        m_repaintWhole = m_repaintWhole || blank;
        m_frameWanted = true;
        return;
    }
    m_bandsWanted = false;
    QRegion painted;
    if (wholeFrame) {
        painted = drawScene(*picture, blank, ratio);
    } else {
        picture->setDevicePixelRatio(ratio);
        painted = m_bands->step(*picture, ratio);
        catchUp(painted);
    }
    present(painted);
    m_tally.add(timer.elapsed(), !wholeFrame);
    Q_EMIT frameSwapped();
}

// The renderer paints over what it drew last, which holds the bands now: the
// pixels under them go back first. A bar that moves in or out of the layer
// changes its picture in the scene, which is drawn again at once.
QRegion SceneWindow::drawScene(QImage& picture, bool blank, qreal ratio)
{
    m_frameWanted = false;
    // The kept pixels and the renderer's dirty region (background first) are
    // painted whole.
    const QRegion restored = blank ? QRegion() : m_bands->restore(picture);
    QRegion repainted = restored;
    QRegion painted = restored;
    const auto render = [&](bool whole) {
        const QRegion units = renderInto(picture, whole, ratio);
        painted += inPixels(units, ratio);
        repainted += wholePixels(units, ratio);
    };
    render(blank);
    auto* renderer = static_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(this)->renderer);
    if (!renderer) {
        // Nothing was drawn.
        catchUp(restored);
        return painted;
    }
    if (m_bands->settle(*this, *renderer, m_bandLayerOn)) {
        render(false);
        // Asked for by the bars' new pictures, drawn here already.
        m_frameWanted = false;
    }
    // The bars keep what lies under them, which may be outside what was painted.
    catchUp(repainted);
    return painted + m_bands->keepAndDraw(picture, *renderer, ratio);
}

void SceneWindow::catchUp(const QRegion& repainted)
{
    if (m_buffers)
        m_buffers->catchUp(repainted);
}

// A grab draws the scene into a picture of its own, where the bars of the
// layer left their place clear.
void SceneWindow::drawGrabbedBands()
{
    auto* renderer = static_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(this)->renderer);
    if (renderer && renderer->currentPaintDevice())
        m_bands->drawOn(*renderer->currentPaintDevice(), *renderer, effectiveDevicePixelRatio());
}

QRegion SceneWindow::renderInto(QImage& picture, bool blank, qreal ratio)
{
    picture.setDevicePixelRatio(ratio);
    // The items take their pictures' resolution from the target's ratio.
    QQuickRenderTarget drawnInto = QQuickRenderTarget::fromPaintDevice(&picture);
    drawnInto.setDevicePixelRatio(ratio);
    setRenderTarget(drawnInto);
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    auto* renderer = static_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(this)->renderer);
    if (renderer && (blank || m_repaintWhole))
        renderer->markDirty();
    m_repaintWhole = false;
    m_drawing = true;
    m_control->render();
    m_drawing = false;
    m_control->endFrame();
    return renderer ? renderer->flushRegion() : QRegion(QRect(QPoint(), size()));
}

} // namespace qv
