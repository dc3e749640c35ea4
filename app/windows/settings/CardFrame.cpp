#include "app/windows/settings/CardFrame.h"

#include "scene/qt/models/QtValues.h"
#include "scene/qt/pixels/Blur.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qv {

CardFrame::CardFrame(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void CardFrame::setRadius(qreal radius)
{
    if (!assignChanged(m_radius, radius))
        return;
    rerender();
    Q_EMIT changed();
}

void CardFrame::setColor(const QColor& color)
{
    if (!assignChanged(m_color, color))
        return;
    rerender();
    Q_EMIT changed();
}

void CardFrame::setBorderColor(const QColor& color)
{
    if (!assignChanged(m_borderColor, color))
        return;
    rerender();
    Q_EMIT changed();
}

// The card's shape, blurred, offset and faded, over the item and its margins.
QImage CardFrame::shadow(qreal ratio) const
{
    const QRectF drawn = drawnRect();
    QImage image(QSize(int(std::ceil(drawn.width() * ratio)), int(std::ceil(drawn.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    painter.translate(-drawn.topLeft());
    QPainterPath card;
    card.addRoundedRect(boundingRect().translated(0, shadowOffsetY), m_radius, m_radius);
    painter.fillPath(card, QColor::fromRgbF(0, 0, 0, shadowOpacity));
    painter.end();
    return blurred(image, shadowRadius / 2 * ratio);
}

QImage CardFrame::picture(qreal ratio)
{
    QImage image = shadow(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    painter.translate(-drawnRect().topLeft());
    render(painter);
    return image;
}

void CardFrame::render(QPainter& painter)
{
    const QRectF bounds = boundingRect();
    QPainterPath inside;
    inside.addRoundedRect(bounds, m_radius, m_radius);
    QPainterPath corners;
    corners.addRect(bounds);
    corners = corners.subtracted(inside);
    // Under the corners the window shows, with the shadow over it.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillPath(corners, m_color);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(inside, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF border = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_borderColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, m_radius - 0.5, m_radius - 0.5);
}

} // namespace qv
