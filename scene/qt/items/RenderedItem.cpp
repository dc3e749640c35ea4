#include "scene/qt/items/RenderedItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace qv {

RenderedItem::RenderedItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

// Marked for the coming frame before it begins: asking for it from within
// the frame's polishing would draw a second frame. An item that is not
// shown (a footer the layout hides, the card's waiting border) draws no
// picture and asks for no frame; it draws when it is shown again.
void RenderedItem::rerender()
{
    if (!isVisible())
        return;
    polish();
    update();
}

qreal RenderedItem::ratio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

QRectF RenderedItem::drawnRect() const
{
    const qreal margin = bleed();
    return boundingRect().adjusted(-margin, -margin, margin, margin);
}

QSize RenderedItem::pictureSize(qreal ratio) const
{
    const QRectF area = drawnRect();
    return {static_cast<int>(std::ceil(area.width() * ratio)), static_cast<int>(std::ceil(area.height() * ratio))};
}

QImage RenderedItem::blankPicture(qreal ratio) const
{
    const QSize pixels = pictureSize(ratio);
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void RenderedItem::preparePainter(QPainter& painter, qreal ratio) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(ratio, ratio);
    painter.translate(-drawnRect().topLeft());
}

QImage RenderedItem::picture(qreal ratio)
{
    QImage image = blankPicture(ratio);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    preparePainter(painter, ratio);
    render(painter);
    return image;
}

void RenderedItem::updatePolish()
{
    const qreal r = ratio();
    const QImage image = width() > 0 && height() > 0 ? picture(r) : QImage();
    // Whole pixels: the picture is shown at its own resolution, never stretched.
    const QRectF rect(drawnRect().topLeft(), QSizeF(image.size()) / r);
    // The same picture in the same place: nothing on screen to redraw.
    if (image.cacheKey() == m_image.cacheKey() && rect == m_imageRect && !image.isNull())
        return;
    m_image = image;
    m_imageRect = rect;
    m_imageChanged = true;
}

QSGNode* RenderedItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    if (m_image.isNull()) {
        delete node;
        m_imageChanged = false;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        node->setSourceRect(QRectF(QPointF(0, 0), m_image.size()));
        m_imageChanged = false;
    }
    // On whole device pixels, so that text stays sharp wherever the layout put it.
    const qreal r = ratio();
    const QPointF at = mapToScene(QPointF(0, 0)) * r;
    const QPointF snap((std::round(at.x()) - at.x()) / r, (std::round(at.y()) - at.y()) / r);
    node->setRect(m_imageRect.translated(snap));
    return node;
}

void RenderedItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        rerender();
    else if (newGeometry.topLeft() != oldGeometry.topLeft() && isVisible())
        update();
}

void RenderedItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged
        || (change == ItemVisibleHasChanged && value.boolValue))
        rerender();
}

} // namespace qv
