#include "scene/qt/window/BandLayer.h"

#include "scene/qt/pixels/SourceOver.h"
#include "scene/qt/window/ShimmeringBar.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qsgabstractsoftwarerenderer_p.h>
#include <QtQuick/private/qsgsoftwarepixmaptexture_p.h>
#include <QtQuick/private/qsgsoftwarerenderablenode_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// Why a shimmering bar draws its band in its own picture rather than in the layer.
Q_LOGGING_CATEGORY(bandLayer, "qv.scene.bands", QtWarningMsg)

// A bar drawn into an effect's source or a layer of its own would leave its
// place clear there too.
bool drawnOnlyInTheFrame(const QQuickItem& bar)
{
    for (const QQuickItem* item = &bar; item; item = item->parentItem()) {
        const QQuickItemPrivate* d = QQuickItemPrivate::get(item);
        if (d->extra.isAllocated() && d->extra->effectRefCount > 0)
            return false;
        if (d->layer() && d->layer()->enabled())
            return false;
    }
    return true;
}

// Whether a picture the renderer draws leaves `area` (in the window's units)
// as it is: clear there, as a text's shadow is at the edge of its margin.
bool clearOver(const QSGSoftwareRenderableNode& drawn, QSGNode* node, QRect area)
{
    if (drawn.type() != QSGSoftwareRenderableNode::SimpleImage)
        return false;
    auto* image = static_cast<QSGImageNode*>(node);
    // The software renderer's own textures, whose type Qt does not export.
    QSGTexture* texture = image->texture();
    const QRectF rect = image->rect();
    const QRectF source = image->sourceRect();
    if (!texture || std::strcmp(texture->metaObject()->className(), "QSGSoftwarePixmapTexture") != 0 ||
        !drawn.transform().isInvertible() || rect.isEmpty())
        return false;
    const QRectF local = drawn.transform().inverted().mapRect(QRectF(area)).intersected(rect);
    const qreal sx = source.width() / rect.width();
    const qreal sy = source.height() / rect.height();
    // A pixel more on each side, which filtering reads.
    const QRect pixels = QRectF(source.x() + (local.x() - rect.x()) * sx, source.y() + (local.y() - rect.y()) * sy,
                                local.width() * sx, local.height() * sy)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1);
    const QImage picture = static_cast<QSGSoftwarePixmapTexture*>(texture)->pixmap().toImage();
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect read = pixels.intersected(picture.rect());
    for (int y = read.top(); y <= read.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = read.left(); x <= read.right(); ++x) {
            if (row[x] != 0)
                return false;
        }
    }
    return true;
}

// Whether anything the renderer draws after `bar` reaches into `area`: it
// walks the scene graph in the order the renderer draws it.
bool coveredAfter(const QSGNode& parent, const QSGNode* bar, QRect area, QSGAbstractSoftwareRenderer& renderer,
                  bool& seen)
{
    for (QSGNode* node = parent.firstChild(); node; node = node->nextSibling()) {
        if (node->isSubtreeBlocked())
            continue;
        if (const QSGSoftwareRenderableNode* drawn = renderer.renderableNode(node)) {
            if (node == bar)
                seen = true;
            else if (seen && drawn->opacity() > 0 && drawn->boundingRectMax().intersects(area) &&
                     !clearOver(*drawn, node, drawn->boundingRectMax().intersected(area))) {
                qCDebug(bandLayer) << "covered by a node of type" << int(drawn->type()) << drawn->boundingRectMax() << "over" << area;
                return true;
            }
        }
        if (coveredAfter(*node, bar, area, renderer, seen))
            return true;
    }
    return false;
}

QRect inPixels(const QRectF& rect, qreal ratio)
{
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
}

} // namespace

BandLayer::Bar::Bar(ShimmeringBar& bar) : item(&bar.item()), face(&bar) {}

void BandLayer::offer(ShimmeringBar* bar)
{
    const auto known = std::find_if(m_bars.begin(), m_bars.end(), [bar](const Bar& each) { return each.face == bar; });
    if (known == m_bars.end() && bar->shimmers())
        m_bars.emplace_back(*bar);
}

QRegion BandLayer::restore(QImage& picture) const
{
    QRegion restored;
    // Each was kept with the bands before it drawn: the last kept goes back
    // first, so that where bars overlap the first one's pixels end up there.
    for (auto each = m_kept.rbegin(); each != m_kept.rend(); ++each) {
        if (restore(picture, *each, each->pixels))
            restored += each->pixels;
    }
    return restored;
}

// The pixels kept under a bar, within `area`, back in the picture.
bool BandLayer::restore(QImage& picture, const Kept& kept, const QRect& area)
{
    if (kept.under.isNull() || kept.under.size() != kept.pixels.size() || kept.under.format() != picture.format() ||
        !picture.rect().contains(kept.pixels))
        return false;
    const QRect rect = area.intersected(kept.pixels);
    if (rect.isEmpty())
        return true;
    const QPoint from = rect.topLeft() - kept.pixels.topLeft();
    const auto rowBytes = static_cast<size_t>(rect.width()) * 4;
    for (int row = 0; row < rect.height(); ++row)
        std::memcpy(picture.scanLine(rect.top() + row) + rect.left() * 4,
                    kept.under.constScanLine(from.y() + row) + from.x() * 4, rowBytes);
    return true;
}

std::optional<BandLayer::Placement> BandLayer::placementOf(const ShimmeringBar& bar,
                                                           QSGAbstractSoftwareRenderer& renderer)
{
    QSGNode* node = QQuickItemPrivate::get(&bar.item())->paintNode;
    if (!node || node->type() != QSGNode::GeometryNodeType)
        return std::nullopt;
    const QSGSoftwareRenderableNode* drawn = renderer.renderableNode(node);
    if (!drawn)
        return std::nullopt;
    return Placement{drawn->transform(), static_cast<QSGImageNode*>(node)->rect(), drawn->boundingRectMax()};
}

bool BandLayer::drawnAlone(const ShimmeringBar& bar, const QQuickWindow& window,
                           QSGAbstractSoftwareRenderer& renderer) const
{
    const QQuickItem& item = bar.item();
    if (item.window() != &window || !item.isVisible() || !bar.shimmers())
        return false;
    if (!drawnOnlyInTheFrame(item)) {
        qCDebug(bandLayer) << "drawn into a layer or an effect";
        return false;
    }
    QSGNode* node = QQuickItemPrivate::get(&item)->paintNode;
    const QSGSoftwareRenderableNode* drawn = node ? renderer.renderableNode(node) : nullptr;
    if (!drawn || drawn->opacity() != 1.0F || drawn->transform().type() > QTransform::TxTranslate) {
        qCDebug(bandLayer) << "not drawn, or drawn faded or transformed";
        return false;
    }
    const QRect whole = drawn->transform().mapRect(static_cast<QSGImageNode*>(node)->rect()).toAlignedRect();
    // Clipped by an item around it: drawn otherwise than whole.
    if (!drawn->boundingRectMax().contains(whole) || !renderer.rootNode()) {
        qCDebug(bandLayer) << "clipped";
        return false;
    }
    bool seen = false;
    return !coveredAfter(*renderer.rootNode(), node, whole, renderer, seen) && seen;
}

bool BandLayer::settle(const QQuickWindow& window, QSGAbstractSoftwareRenderer& renderer, bool on)
{
    std::erase_if(m_bars, [&](const Bar& bar) {
        return !bar || bar.item->window() != &window || !bar->shimmers();
    });
    bool changed = false;
    for (const Bar& bar : m_bars) {
        const bool alone = on && drawnAlone(*bar, window, renderer);
        if (alone != bar->inBandLayer()) {
            bar->setInBandLayer(alone);
            changed = true;
        }
    }
    return changed;
}

QRegion BandLayer::keepAndDraw(QImage& picture, QSGAbstractSoftwareRenderer& renderer, qreal ratio)
{
    m_kept.clear();
    QRegion drawn;
    for (const Bar& bar : m_bars) {
        if (!bar->inBandLayer())
            continue;
        if (const std::optional<Placement> placement = placementOf(*bar, renderer))
            drawn += keep(picture, *bar, *placement, ratio);
    }
    return drawn;
}

QRect BandLayer::keep(QImage& picture, ShimmeringBar& bar, const Placement& placement, qreal ratio)
{
    const QRect pixels = inPixels(placement.transform.mapRect(placement.rect), ratio).intersected(picture.rect());
    Kept& kept = m_kept.emplace_back(Kept{Bar(bar), placement, pixels, picture.copy(pixels), QRect()});
    draw(picture, bar.bandPicture(ratio), placement, ratio);
    kept.band = bandPixels(kept, ratio);
    return pixels;
}

// Each bar gives the same pixels as at the step before wherever its band
// neither was nor is: only the columns the band left or reached are drawn
// again, over the pixels kept under them. Where bars overlap, another bar's
// columns are drawn again in each of them.
QRegion BandLayer::step(QImage& picture, qreal ratio)
{
    QRegion changed;
    for (Kept& kept : m_kept) {
        if (!kept.bar) {
            changed += kept.pixels;
            continue;
        }
        const QRect now = bandPixels(kept, ratio);
        changed += kept.band.united(now).intersected(kept.pixels);
        kept.band = now;
    }
    for (auto each = m_kept.rbegin(); each != m_kept.rend(); ++each) {
        for (const QRect& rect : changed)
            (void)restore(picture, *each, rect);
    }
    for (const Kept& kept : m_kept) {
        if (!kept.bar)
            continue;
        // Drawn at every step, so that the bar's picture follows its date.
        const QImage& shown = kept.bar->bandPicture(ratio);
        for (const QRect& rect : changed) {
            const QRect columns = rect.intersected(kept.pixels);
            if (columns.isEmpty())
                continue;
            if (const std::optional<QPoint> at = onWholePixels(kept.placement, shown, picture, ratio, columns))
                drawSourceOver(picture, shown, *at, columns.intersected(QRect(*at, shown.size())));
            else
                draw(picture, shown, kept.placement, ratio, columns);
        }
    }
    return changed;
}

// Where a bar's picture lands at its own size, translated only, uncut by its
// clip within `pixels`: the pixel its top-left corner lies on. Qt's raster
// engine puts such a picture on the nearest whole pixels, unfiltered, and
// only blends each of its pixels over the one under it, which needs no
// painter. The renderer's single-precision matrices leave the corner a hair
// off the whole pixel the item was snapped to.
std::optional<QPoint> BandLayer::onWholePixels(const Placement& placement, const QImage& picture, const QImage& frame,
                                               qreal ratio, const QRect& pixels)
{
    constexpr qreal hair = 1.0 / 256;
    if (placement.transform.type() > QTransform::TxTranslate || picture.format() != QImage::Format_ARGB32_Premultiplied ||
        (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32_Premultiplied))
        return std::nullopt;
    const QRectF rect = placement.transform.mapRect(placement.rect);
    const QPointF at = rect.topLeft() * ratio;
    const QPoint corner(qRound(at.x()), qRound(at.y()));
    if (std::abs(at.x() - corner.x()) > hair || std::abs(at.y() - corner.y()) > hair ||
        std::abs(rect.width() * ratio - picture.width()) > hair || std::abs(rect.height() * ratio - picture.height()) > hair)
        return std::nullopt;
    // Edges between pixels are rounded one way or the other: a pixel to spare.
    const QRectF clip(QRectF(placement.clip).topLeft() * ratio, QRectF(placement.clip).size() * ratio);
    const bool wholeClip = clip.left() == std::floor(clip.left()) && clip.top() == std::floor(clip.top()) &&
                           clip.right() == std::floor(clip.right()) && clip.bottom() == std::floor(clip.bottom());
    const qreal spare = wholeClip ? 0 : 1;
    if (!clip.adjusted(spare, spare, -spare, -spare).contains(QRectF(pixels)))
        return std::nullopt;
    return corner;
}

// The band's rectangle where the bar is drawn, with a pixel more on each side
// for its soft edges and one for the filtering of a picture placed between
// pixels; over the bar's whole height.
QRect BandLayer::bandPixels(const Kept& kept, qreal ratio)
{
    const QRectF band = kept.bar ? kept.bar->shownBand() : QRectF();
    if (band.isEmpty())
        return {};
    const QRectF rect = kept.placement.rect;
    const QRectF across(band.left(), rect.top(), band.width(), rect.height());
    const QRect pixels = inPixels(kept.placement.transform.mapRect(across), ratio).adjusted(-2, 0, 2, 0);
    return QRect(pixels.left(), kept.pixels.top(), pixels.width(), kept.pixels.height()).intersected(kept.pixels);
}

bool BandLayer::stepsAtOneDate() const
{
    if (m_kept.empty() || !m_kept.front().bar)
        return false;
    const double date = m_kept.front().bar->date();
    return std::all_of(m_kept.begin(), m_kept.end(), [date](const Kept& kept) {
        return kept.bar && kept.bar->date() == date;
    });
}

void BandLayer::drawOn(QPaintDevice& device, QSGAbstractSoftwareRenderer& renderer, qreal ratio) const
{
    for (const Bar& bar : m_bars) {
        if (!bar || !bar->inBandLayer())
            continue;
        if (const std::optional<Placement> placement = placementOf(*bar, renderer))
            draw(device, bar->bandPicture(ratio), *placement, ratio);
    }
}

// As the software renderer draws an item's picture: its transform, its
// clip, the picture's pixels filtered, no antialiasing. Within `pixels`
// alone, when given: each pixel comes out as when the picture is drawn whole.
void BandLayer::draw(QPaintDevice& device, const QImage& picture, const Placement& placement, qreal ratio,
                     const QRect& pixels)
{
    if (picture.isNull())
        return;
    QPainter painter(&device);
    painter.setClipRect(placement.clip);
    // In the window's units, on whole pixels at any ratio.
    if (!pixels.isNull())
        painter.setClipRect(QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio),
                            Qt::IntersectClip);
    painter.setTransform(placement.transform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt's raster engine draws a pixmap of the renderer's texture as its image.
    painter.drawImage(placement.rect, picture, QRectF(QPointF(0, 0), picture.size()));
}

} // namespace qv
