#include "scene/qt/pixels/ImageOnThisThread.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QThreadPool>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

namespace {

// How Qt 6.4 passes a picture's spans on: in batches of spanBatch; a batch
// of at least splitCount spans is cut in (count + 32) / 64 segments.
constexpr size_t spanBatch = 256;
constexpr size_t splitCount = 96;

// A span of device pixels on one line, as the rasterizer hands it on.
struct Span {
    int x;
    int len;
    int y;
};

// The rasterizer's fixed point: 16 bits of fraction, 64 bits in all.
using Fixed = qint64;
constexpr Fixed fixedOne = 65536;

Fixed toFixed(qreal value)
{
    const qreal scaled = value * static_cast<qreal>(fixedOne);
    if (scaled > static_cast<qreal>(std::numeric_limits<Fixed>::max()))
        return std::numeric_limits<Fixed>::max();
    if (scaled < static_cast<qreal>(std::numeric_limits<Fixed>::min()))
        return std::numeric_limits<Fixed>::min();
    return static_cast<Fixed>(scaled);
}

Fixed fixed(int value) { return static_cast<Fixed>(value) * fixedOne; }

// Whether two coordinates fall within one 64th of a pixel, as the
// rasterizer judges a line horizontal or a width empty.
bool within64th(qreal a, qreal b) { return static_cast<int>((b - a) * 64.) == 0; }

// A horizontal line clipped to `clip` at its ends; false when none of it is left.
bool clipHorizontal(QPointF& a, QPointF& b, const QRectF& clip)
{
    if (!qIsFinite(a.x()) || !qIsFinite(a.y()) || !qIsFinite(b.x()) || !qIsFinite(b.y()))
        return false;
    if (a.x() < clip.left()) {
        if (b.x() <= clip.left())
            return false;
        a.rx() = clip.left();
    } else if (a.x() > clip.right()) {
        if (b.x() >= clip.right())
            return false;
        a.rx() = clip.right();
    }
    if (b.x() < clip.left())
        b.rx() = clip.left();
    else if (b.x() > clip.right())
        b.rx() = clip.right();
    return a.y() >= clip.top() && a.y() <= clip.bottom();
}

// The spans the rasterizer makes, in order, for a picture's rectangle drawn
// antialiased as a thick line from `a` to `b` (the middles of its left and
// right sides, in device pixels) of `width` times its length, within
// `device`; nothing when the rectangle is not drawn that way.
std::optional<std::vector<Span>> rectangleSpans(const QPointF& a, const QPointF& b, qreal width, const QRect& device)
{
    std::vector<Span> spans;
    if (a == b || !(width > 0.0) || device.isEmpty())
        return spans;
    if (a.y() != b.y())
        return std::nullopt;
    QPointF pa = a;
    QPointF pb = b;
    const QPointF offs = QPointF(qAbs(b.y() - a.y()), qAbs(b.x() - a.x())) * width * 0.5;
    const QRectF clip(device.topLeft() - offs, device.bottomRight() + QPoint(1, 1) + offs);
    if (!clipHorizontal(pa, pb, clip))
        return spans;
    const QPointF d0 = a - b;
    const QPointF d = pa - pb;
    const qreal w0 = d0.x() * d0.x() + d0.y() * d0.y();
    const qreal w = d.x() * d.x() + d.y() * d.y();
    if (w == 0)
        return spans;
    width *= qSqrt(w0 / w);

    // Turned upright: a vertical line as thick as the rectangle is wide.
    const qreal middle = (pa.x() + pb.x()) * 0.5f;
    const qreal halfLength = qAbs(pb.x() - pa.x()) * 0.5f;
    const qreal halfHeight = width * halfLength;
    const qreal y = pa.y();
    qreal top = y - halfHeight;
    qreal bottom = y + halfHeight;
    width = 1 / width;
    if (top > bottom)
        std::swap(top, bottom);
    const qreal halfWidth = 0.5f * width * (bottom - top);
    const qreal left = qBound(qreal(device.left()), middle - halfWidth, qreal(device.right() + 1));
    const qreal right = qBound(qreal(device.left()), middle + halfWidth, qreal(device.right() + 1));
    top = qBound(qreal(device.top()), top, qreal(device.bottom() + 1));
    bottom = qBound(qreal(device.top()), bottom, qreal(device.bottom() + 1));
    if (within64th(left, right) || within64th(top, bottom))
        return spans;

    // A line's one to three spans: its left edge, its middle, its right edge.
    const int iLeft = static_cast<int>(left);
    const int iRight = static_cast<int>(right);
    const Fixed leftWidth = fixed(iLeft + 1) - toFixed(left);
    const Fixed rightWidth = toFixed(right) - fixed(iRight);
    Fixed coverage[3];
    int x[3];
    int len[3];
    int n = 1;
    x[0] = iLeft;
    len[0] = 1;
    if (iLeft == iRight) {
        coverage[0] = (leftWidth == fixedOne ? rightWidth : rightWidth + leftWidth - fixedOne) * 255;
    } else {
        coverage[0] = leftWidth * 255;
        if (leftWidth == fixedOne) {
            len[0] = iRight - iLeft;
        } else if (iRight - iLeft > 1) {
            coverage[1] = fixed(255);
            x[1] = iLeft + 1;
            len[1] = iRight - iLeft - 1;
            ++n;
        }
        if (rightWidth) {
            coverage[n] = rightWidth * 255;
            x[n] = iRight;
            len[n] = 1;
            ++n;
        }
    }
    const Fixed topFixed = toFixed(top);
    const Fixed bottomFixed = toFixed(bottom);
    for (Fixed line = fixed(static_cast<int>(top)); line <= fixed(static_cast<int>(bottom)); line += fixedOne) {
        const Fixed rowHeight = std::min(line + fixedOne, bottomFixed) - std::max(line, topFixed);
        const auto row = static_cast<int>(line >> 16);
        if (row > device.bottom())
            break;
        for (int k = 0; k < n; ++k)
            if (len[k] && ((rowHeight * coverage[k]) >> 16) >> 16)
                spans.push_back({x[k], len[k], row});
    }
    return spans;
}

// The spans of each call Qt makes to blend them: [first, end) of `count`.
std::vector<std::pair<size_t, size_t>> blendCalls(size_t count)
{
    std::vector<std::pair<size_t, size_t>> calls;
    for (size_t start = 0; start < count; start += spanBatch) {
        const size_t batch = std::min(spanBatch, count - start);
        const size_t segments = batch >= splitCount ? (batch + 32) / 64 : 1;
        size_t done = 0;
        for (size_t k = 0; k < segments; ++k) {
            const size_t size = (batch - done) / (segments - k);
            calls.emplace_back(start + done, start + done + size);
            done += size;
        }
    }
    return calls;
}

// The clip, in device pixels, that lets through exactly spans [first, end),
// and as wide as the device, so that the rasterizer lays every span of its
// lines where the whole draw does. A call takes whole lines but for where
// the calls before and after it part one; the picture's last few spans may
// begin and end on one line, and take that line's first pixel as well, when
// the picture leaves it out. Nothing when no such clip is found.
std::optional<QRegion> callClip(const std::vector<Span>& spans, size_t first, size_t end, const QRect& device)
{
    const Span& from = spans[first];
    const Span& to = spans[end - 1];
    size_t lineStart = first;
    while (lineStart > 0 && spans[lineStart - 1].y == from.y)
        --lineStart;
    const bool partedFirst = lineStart != first;
    const bool partedLast = end < spans.size() && spans[end].y == to.y;
    const int left = partedFirst ? from.x : device.left();
    const int right = partedLast ? to.x + to.len : device.right() + 1;
    if (from.y == to.y) {
        if (partedLast || (partedFirst && spans[lineStart].x == device.left()))
            return std::nullopt;
        QRegion clip(left, from.y, right - left, 1);
        return partedFirst ? clip + QRect(device.left(), from.y, 1, 1) : clip;
    }
    QRegion clip(left, from.y, device.right() + 1 - left, 1);
    clip += QRect(device.left(), from.y + 1, device.width(), to.y - from.y - 1);
    return clip + QRect(device.left(), to.y, right - device.left(), 1);
}

// The clips of the draws that make the picture as the whole draw does.
std::optional<std::vector<QRegion>> drawClips(const QPainter& painter, const QRectF& target, const QImage& image)
{
    const auto* device = painter.device()->devType() == QInternal::Image ? static_cast<const QImage*>(painter.device())
                                                                          : nullptr;
    const QTransform& matrix = painter.deviceTransform();
    const QPainter::RenderHints hints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;
    const bool stretched = target.size() != QSizeF(image.size());
    if (!device || device->format() != QImage::Format_ARGB32_Premultiplied || device->devicePixelRatio() != 1
        || painter.paintEngine()->type() != QPaintEngine::Raster || painter.hasClipping() || painter.viewTransformEnabled()
        || (painter.renderHints() & hints) != hints || image.format() != QImage::Format_ARGB32_Premultiplied
        || image.devicePixelRatio() != 1 || image.width() < 2 || image.height() < 2
        || !(matrix.type() == QTransform::TxScale || (matrix.type() == QTransform::TxTranslate && stretched)))
        return std::nullopt;
    const QRectF bounds = matrix.mapRect(target);
    constexpr qreal largest = 0x7fff;
    if (target.width() > largest || target.height() > largest || bounds.left() < -largest || bounds.top() < -largest
        || bounds.right() > largest || bounds.bottom() > largest)
        return std::nullopt;
    // Drawn from one of the pool's own threads, the whole draw is not cut.
    if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
        return std::nullopt;

    const QRectF rect = target.normalized();
    const QPointF a = matrix.map((rect.topLeft() + rect.bottomLeft()) * 0.5f);
    const QPointF b = matrix.map((rect.topRight() + rect.bottomRight()) * 0.5f);
    const QRect pixels = device->rect();
    const std::optional<std::vector<Span>> spans = rectangleSpans(a, b, rect.height() / rect.width(), pixels);
    if (!spans)
        return std::nullopt;
    std::vector<QRegion> clips;
    for (const auto& [first, end] : blendCalls(spans->size())) {
        std::optional<QRegion> clip = callClip(*spans, first, end, pixels);
        if (!clip)
            return std::nullopt;
        clips.push_back(std::move(*clip));
    }
    return clips;
}

} // namespace

void drawImageOnThisThread(QPainter& painter, const QRectF& target, const QImage& image)
{
    const std::optional<std::vector<QRegion>> clips = drawClips(painter, target, image);
    // One call of few spans stays on this thread as it is.
    if (!clips || clips->size() == 1) {
        painter.drawImage(target, image);
        return;
    }
    const QTransform transform = painter.transform();
    for (const QRegion& clip : *clips) {
        painter.resetTransform();
        painter.setClipRegion(clip);
        painter.setTransform(transform);
        painter.drawImage(target, image);
    }
    painter.setClipping(false);
}

} // namespace qv
