#include "scene/qt/ProgressBar.h"

#include "scene/logic/ProgressRow.h"
#include "scene/logic/Shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

ProgressBar::ProgressBar(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void ProgressBar::setFill(const QString& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    rerender();
    Q_EMIT changed();
}

void ProgressBar::setFraction(qreal fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    if (m_fill == QLatin1String("bar"))
        rerender();
    Q_EMIT changed();
}

void ProgressBar::setDate(double date)
{
    if (date == m_date)
        return;
    m_date = date;
    if (m_fill == QLatin1String("shimmer"))
        rerender();
    Q_EMIT changed();
}

void ProgressBar::render(QPainter& painter)
{
    const QRectF bar = boundingRect();
    const QPainterPath track = capsule(bar);
    painter.fillPath(track, white(ProgressRow::trackOpacity));
    if (m_fill == QLatin1String("bar")) {
        const qreal w = ProgressRow::fillWidth(bar.width(), bar.height(), m_fraction);
        painter.fillPath(capsule(QRectF(bar.topLeft(), QSizeF(w, bar.height()))), white(ProgressRow::fillOpacity));
    } else if (m_fill == QLatin1String("shimmer")) {
        const qreal left = Shimmer::bandOffset(bar.width(), m_date);
        const qreal band = Shimmer::bandFraction * bar.width();
        QLinearGradient gradient(left, 0, left + band, 0);
        gradient.setColorAt(0, white(0));
        gradient.setColorAt(0.5, white(Shimmer::peakOpacity));
        gradient.setColorAt(1, white(0));
        painter.save();
        painter.setClipPath(track);
        painter.fillRect(QRectF(left, bar.top(), band, bar.height()), gradient);
        painter.restore();
    }
}

} // namespace qv
