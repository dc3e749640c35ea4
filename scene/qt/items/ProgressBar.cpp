#include "scene/qt/items/ProgressBar.h"

#include "scene/logic/Shimmer.h"
#include "scene/logic/TurnProgress.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/window/SceneWindow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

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

bool ProgressBar::fillsShare() const
{
    return m_fill == QLatin1String("fraction") || m_fill == QLatin1String("full");
}

bool ProgressBar::shimmers() const { return m_fill == QLatin1String("shimmer"); }

QRectF ProgressBar::band() const
{
    const QRectF bar = boundingRect();
    return {Shimmer::bandOffset(bar.width(), m_date), bar.top(), Shimmer::bandFraction * bar.width(), bar.height()};
}

bool ProgressBar::bandBeyond() const
{
    const QRectF bar = boundingRect();
    const QRectF at = band();
    return at.left() >= bar.right() || at.right() <= bar.left();
}

QRectF ProgressBar::shownBand() const { return bandBeyond() ? QRectF() : band(); }

void ProgressBar::setFill(const QString& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    if (!shimmers())
        m_inBandLayer = false;
    rerender();
    offerToBandLayer();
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
    // A band that stays beyond the bar leaves its picture as it was: no frame
    // is drawn for a step that shows nothing new.
    if (shimmers() && !(m_bandWasBeyond && bandBeyond())) {
        if (m_inBandLayer)
            static_cast<SceneWindow*>(window())->stepBands();
        else
            rerender();
    }
    Q_EMIT changed();
}

void ProgressBar::setClock(FrameClock* clock)
{
    if (clock == m_clock)
        return;
    if (m_clock)
        disconnect(m_clock, nullptr, this, nullptr);
    m_clock = clock;
    if (m_clock) {
        connect(m_clock, &FrameClock::dateChanged, this, [this] { setDate(m_clock->date()); });
        setDate(m_clock->date());
    }
    Q_EMIT clockChanged();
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

// The band's stops are made once; each step moves a copy of them.
QBrush ProgressBar::bandBrush(const QRectF& at)
{
    static const QLinearGradient stops = [] {
        QLinearGradient gradient;
        gradient.setColorAt(0, white(0));
        gradient.setColorAt(0.5, white(Shimmer::peakOpacity));
        gradient.setColorAt(1, white(0));
        return gradient;
    }();
    QLinearGradient gradient = stops;
    gradient.setStart(at.left(), 0);
    gradient.setFinalStop(at.right(), 0);
    return gradient;
}

void ProgressBar::drawBand(QPainter& painter)
{
    const QRectF at = band();
    painter.save();
    painter.setClipPath(capsule());
    painter.fillRect(at, bandBrush(at));
    painter.restore();
}

void ProgressBar::render(QPainter& painter)
{
    drawTrack(painter);
    if (fillsShare()) {
        const QRectF bar = boundingRect();
        const qreal w = TurnProgress::fillWidth(m_fraction, bar.width(), bar.height());
        painter.fillPath(capsuleOf(QRectF(bar.topLeft(), QSizeF(w, bar.height()))), white(m_fillOpacity));
    } else if (shimmers()) {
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

void ProgressBar::offerToBandLayer()
{
    if (auto* scene = qobject_cast<SceneWindow*>(window()))
        scene->offerBands(this);
}

void ProgressBar::itemChange(ItemChange change, const ItemChangeData& value)
{
    RenderedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        m_inBandLayer = false;
        offerToBandLayer();
    }
}

// The picture is made at once, for the frame being drawn.
void ProgressBar::setInBandLayer(bool in)
{
    if (in == m_inBandLayer)
        return;
    m_inBandLayer = in;
    updatePolish();
    update();
}

const QImage& ProgressBar::clearPicture(qreal ratio)
{
    if (m_clear.size() != pictureSize(ratio))
        m_clear = blankPicture(ratio);
    return m_clear;
}

// The step's picture, which its painter stays on, is copied whole (QImage
// copies a picture being painted), the kept track shared.
QImage ProgressBar::picture(qreal ratio)
{
    if (m_inBandLayer)
        return clearPicture(ratio);
    if (!shimmers())
        return RenderedItem::picture(ratio);
    return bandPicture(ratio);
}

const QImage& ProgressBar::bandPicture(qreal ratio)
{
    if (!shimmers()) {
        m_whole = RenderedItem::picture(ratio);
        return m_whole;
    }
    const bool beyond = bandBeyond();
    m_bandWasBeyond = beyond;
    const QImage& track = trackPicture(ratio);
    // The kept track itself, the same picture as at the step before.
    if (beyond || track.isNull())
        return track;
    const QRectF at = band();
    stepPainter(ratio).fillRect(at, bandBrush(at));
    m_stepBand = bandColumns(at, ratio);
    return m_step;
}

// The columns of the step's picture that filling `at` may reach: those it
// covers in part too, and one more on each side.
QRect ProgressBar::bandColumns(const QRectF& at, qreal ratio) const
{
    const qreal left = (at.left() - drawnRect().left()) * ratio;
    const qreal right = (at.right() - drawnRect().left()) * ratio;
    const int from = static_cast<int>(std::floor(left)) - 1;
    const int to = static_cast<int>(std::ceil(right)) + 1;
    return QRect(from, 0, to - from, m_step.height()).intersected(m_step.rect());
}

// A painter that stays on the step's picture keeps the capsule's clip,
// rasterised once for the track's look rather than at every step; each step
// puts the track's pixels back where the last band was. Whoever copies the
// picture meanwhile gets pixels of their own: QImage copies a picture being
// painted whole.
QPainter& ProgressBar::stepPainter(qreal ratio)
{
    const QImage& track = m_track;
    if (m_stepPainter && m_stepLook == m_trackLook) {
        const QRect& last = m_stepBand;
        uchar* step = m_step.bits();
        const auto rowBytes = static_cast<size_t>(last.width()) * sizeof(QRgb);
        for (int row = last.top(); row <= last.bottom(); ++row)
            std::memcpy(step + row * m_step.bytesPerLine() + last.left() * sizeof(QRgb),
                        track.constScanLine(row) + last.left() * sizeof(QRgb), rowBytes);
        return *m_stepPainter;
    }
    m_stepPainter.reset();
    m_step = track.copy();
    m_stepBand = QRect();
    m_stepPainter = std::make_unique<QPainter>(&m_step);
    preparePainter(*m_stepPainter, ratio);
    m_stepPainter->setClipPath(capsule());
    m_stepLook = m_trackLook;
    return *m_stepPainter;
}

} // namespace qv
