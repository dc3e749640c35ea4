#include "scene/qt/ProgressBar.h"

#include "scene/logic/Shimmer.h"
#include "scene/qt/QtValues.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QPainterPath capsuleOf(const QRectF& rect)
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

QString ProgressBar::fillName(TurnProgress::Fill fill)
{
    switch (fill) {
    case TurnProgress::Fill::track: return QStringLiteral("track");
    case TurnProgress::Fill::fraction: return QStringLiteral("fraction");
    case TurnProgress::Fill::shimmer: return QStringLiteral("shimmer");
    case TurnProgress::Fill::full: return QStringLiteral("full");
    }
    return QStringLiteral("track");
}

bool ProgressBar::fillsShare() const
{
    return m_fill == QLatin1String("fraction") || m_fill == QLatin1String("full");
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
    if (fillsShare())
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

void ProgressBar::setTrackOpacity(qreal opacity)
{
    if (!assignChanged(m_trackOpacity, opacity))
        return;
    rerender();
    Q_EMIT changed();
}

void ProgressBar::setFillOpacity(qreal opacity)
{
    if (!assignChanged(m_fillOpacity, opacity))
        return;
    rerender();
    Q_EMIT changed();
}

const QPainterPath& ProgressBar::capsule()
{
    const QRectF bar = boundingRect();
    if (bar != m_capsuleBar) {
        m_capsule = capsuleOf(bar);
        m_capsuleBar = bar;
    }
    return m_capsule;
}

void ProgressBar::drawTrack(QPainter& painter) { painter.fillPath(capsule(), white(m_trackOpacity)); }

void ProgressBar::drawBand(QPainter& painter)
{
    const QRectF bar = boundingRect();
    const qreal left = Shimmer::bandOffset(bar.width(), m_date);
    const qreal band = Shimmer::bandFraction * bar.width();
    QLinearGradient gradient(left, 0, left + band, 0);
    gradient.setColorAt(0, white(0));
    gradient.setColorAt(0.5, white(Shimmer::peakOpacity));
    gradient.setColorAt(1, white(0));
    painter.save();
    painter.setClipPath(capsule());
    painter.fillRect(QRectF(left, bar.top(), band, bar.height()), gradient);
    painter.restore();
}

void ProgressBar::render(QPainter& painter)
{
    drawTrack(painter);
    if (fillsShare()) {
        const QRectF bar = boundingRect();
        const qreal w = TurnProgress::fillWidth(m_fraction, bar.width(), bar.height());
        painter.fillPath(capsuleOf(QRectF(bar.topLeft(), QSizeF(w, bar.height()))), white(m_fillOpacity));
    } else if (m_fill == QLatin1String("shimmer")) {
        drawBand(painter);
    }
}

const QImage& ProgressBar::trackPicture(qreal ratio)
{
    const TrackLook look{boundingRect(), ratio, m_trackOpacity};
    if (look != m_trackLook) {
        m_track = blankPicture(ratio);
        if (!m_track.isNull()) {
            QPainter painter(&m_track);
            preparePainter(painter, ratio);
            drawTrack(painter);
        }
        m_trackLook = look;
    }
    return m_track;
}

QImage ProgressBar::picture(qreal ratio)
{
    if (m_fill != QLatin1String("shimmer"))
        return RenderedItem::picture(ratio);
    QImage image = trackPicture(ratio).copy();
    if (image.isNull())
        return image;
    QPainter painter(&image);
    preparePainter(painter, ratio);
    drawBand(painter);
    return image;
}

} // namespace qv
