#include "scene/qt/items/GlowOutline.h"

#include "scene/qt/pixels/Blur.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qv {

GlowOutline::GlowOutline(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void GlowOutline::setColor(const QColor& color) { set(m_color, color); }
void GlowOutline::setRadius(qreal radius) { set(m_radius, radius); }
void GlowOutline::setLineWidth(qreal width) { set(m_lineWidth, width); }
void GlowOutline::setGlowRadius(qreal radius) { set(m_glowRadius, radius); }

qreal GlowOutline::bleed() const
{
    // A blur spreads about twice its radius.
    return std::ceil(2 * m_glowRadius + m_lineWidth);
}

// The line inside the edge, as the card's border lies.
void GlowOutline::render(QPainter& painter)
{
    const qreal half = m_lineWidth / 2;
    const QRectF edge = boundingRect().adjusted(half, half, -half, -half);
    const qreal r = std::max<qreal>(0, std::min(m_radius, std::min(width(), height()) / 2) - half);
    QPainterPath path;
    path.addRoundedRect(edge, r, r);
    painter.setPen(QPen(m_color, m_lineWidth));
    painter.drawPath(path);
}

QImage GlowOutline::picture(qreal ratio)
{
    return blurred(RenderedItem::picture(ratio), m_glowRadius * ratio);
}

} // namespace qv
