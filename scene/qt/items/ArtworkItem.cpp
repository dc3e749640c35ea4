#include "scene/qt/items/ArtworkItem.h"

#include "scene/qt/pictures/PictureDecoding.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQmlFile>
#include <QUrl>

namespace qv {

ArtworkItem::ArtworkItem(QQuickItem* parent) : RenderedItem(parent) {}

void ArtworkItem::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // A picture that does not load leaves the tile.
    m_picture = source.isEmpty()
                    ? QImage()
                    : PictureDecoder(QQmlFile::urlToLocalFileOrQrc(QUrl(source))).decodeWithin(ownPictureLongest);
    Q_EMIT changed();
    rerender();
}

void ArtworkItem::setStartColor(const QColor& color) { set(m_startColor, color); }
void ArtworkItem::setEndColor(const QColor& color) { set(m_endColor, color); }
void ArtworkItem::setRadius(qreal radius) { set(m_radius, radius); }
void ArtworkItem::setBorderColor(const QColor& color) { set(m_borderColor, color); }

void ArtworkItem::render(QPainter& painter)
{
    const QRectF square(0, 0, width(), height());
    if (square.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal r = std::min(m_radius, std::min(width(), height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(square, r, r);
    if (m_picture.isNull()) {
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0, m_startColor);
        gradient.setColorAt(1, m_endColor);
        painter.fillPath(shape, gradient);
    } else {
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(square, m_picture);
        painter.restore();
    }
    if (m_borderColor.alpha() == 0)
        return;
    const qreal half = 0.5;
    QPainterPath edge;
    edge.addRoundedRect(square.adjusted(half, half, -half, -half), std::max<qreal>(0, r - half),
                        std::max<qreal>(0, r - half));
    painter.strokePath(edge, QPen(m_borderColor, 1));
}

} // namespace qv
