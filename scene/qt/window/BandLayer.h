#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

class QPaintDevice;
class QQuickWindow;
class QSGAbstractSoftwareRenderer;

namespace qv {

class ShimmeringBar;

// The shimmer's bands, drawn by the scene's window over its own frames, so
// that a step of the shimmer is a small draw and put rather than a whole
// frame of Qt Quick. While a bar lies in the layer, its own picture in the
// scene is clear; the window keeps the frame's pixels under it (the scene
// without the bar) and draws the bar's picture over them, as the software
// renderer would have drawn it, where the renderer placed it: the pixels on
// screen are the same. A bar lies in the layer only while nothing drawn
// after it covers it, it is drawn whole and opaque, and moves only by whole
// translations; otherwise it draws in the scene as any item. Between two
// frames of the scene nothing in it changes, so each frame decides anew.
class BandLayer {
public:
    // A shimmering bar of the window, or one that no longer shimmers.
    void offer(ShimmeringBar* bar);

    // Puts back, in the frame's picture, the pixels kept under each band, as
    // the renderer left them: it paints the next frame over its own. The
    // pixels put back.
    [[nodiscard]] QRegion restore(QImage& picture) const;
    // After the renderer drew the frame: moves each bar in or out of the
    // layer (out of it, every one, unless `on`); true when one changed its
    // picture, so that the frame is to be drawn again.
    [[nodiscard]] bool settle(const QQuickWindow& window, QSGAbstractSoftwareRenderer& renderer, bool on);
    // Keeps the frame's pixels under each band and draws the bands: the
    // pixels drawn.
    [[nodiscard]] QRegion keepAndDraw(QImage& picture, QSGAbstractSoftwareRenderer& renderer, qreal ratio);
    // A shimmer step: the kept pixels back, the bands at their new dates.
    // The pixels that changed: where each band was and where it is now.
    [[nodiscard]] QRegion step(QImage& picture, qreal ratio);
    // Draws the bands on a picture the renderer drew apart from the frames
    // (a grab), where their bars left their place clear.
    void drawOn(QPaintDevice& device, QSGAbstractSoftwareRenderer& renderer, qreal ratio) const;
    // Whether a step can be drawn without a frame: some band has its pixels kept.
    [[nodiscard]] bool steps() const { return !m_kept.empty(); }
    // Whether a step can be drawn and every band with kept pixels is at the
    // same date: one step of the clock has reached them all.
    [[nodiscard]] bool stepsAtOneDate() const;

    // Where the renderer drew a bar's picture: its transform, the rectangle
    // in the bar's terms and the clip, in the window's units.
    struct Placement {
        QTransform transform;
        QRectF rect;
        QRect clip;
    };
    // Keeps the pixels under `bar` drawn at `placement` and draws it, as
    // keepAndDraw does for each bar it finds: the pixels drawn. (A benchmark
    // places its bar itself.)
    QRect keep(QImage& picture, ShimmeringBar& bar, const Placement& placement, qreal ratio);

private:
    // A bar while its item lasts.
    struct Bar {
        QPointer<QQuickItem> item;
        ShimmeringBar* face = nullptr;

        explicit Bar(ShimmeringBar& bar);
        [[nodiscard]] explicit operator bool() const { return !item.isNull(); }
        [[nodiscard]] ShimmeringBar* operator->() const { return face; }
        [[nodiscard]] ShimmeringBar& operator*() const { return *face; }
    };
    struct Kept {
        Bar bar;
        Placement placement;
        QRect pixels;
        QImage under;
        // The pixels the band drawn last reaches, filtering included.
        QRect band;
    };

    [[nodiscard]] bool drawnAlone(const ShimmeringBar& bar, const QQuickWindow& window,
                                  QSGAbstractSoftwareRenderer& renderer) const;
    [[nodiscard]] static std::optional<Placement> placementOf(const ShimmeringBar& bar,
                                                              QSGAbstractSoftwareRenderer& renderer);
    static void draw(QPaintDevice& device, const QImage& picture, const Placement& placement, qreal ratio,
                     const QRect& pixels = QRect());
    static bool restore(QImage& picture, const Kept& kept, const QRect& area);
    [[nodiscard]] static std::optional<QPoint> onWholePixels(const Placement& placement, const QImage& picture,
                                                             const QImage& frame, qreal ratio, const QRect& pixels);
    [[nodiscard]] static QRect bandPixels(const Kept& kept, qreal ratio);

    std::vector<Bar> m_bars;
    std::vector<Kept> m_kept;
};

} // namespace qv
