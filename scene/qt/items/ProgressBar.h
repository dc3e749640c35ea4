#pragma once

#include "scene/logic/ProgressRow.h"
#include "scene/qt/items/RenderedItem.h"
#include "scene/qt/models/FrameClock.h"
#include "scene/qt/window/ShimmeringBar.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

// A progress bar of the cards: the track, and over it the fill as far as the
// progress goes or the shimmer's band where it is at `date`, all clipped to
// the bar's capsule.
class ProgressBar : public RenderedItem, public ShimmeringBar {
    Q_OBJECT
    QML_ELEMENT
    // fillName() of the turn's fill (QtValues.h): "track", "fraction", "shimmer" or "full".
    Q_PROPERTY(QString fill READ fill WRITE setFill NOTIFY changed)
    // The share of the bar that a "fraction" or "full" fill covers.
    Q_PROPERTY(qreal fraction READ fraction WRITE setFraction NOTIFY changed)
    // Seconds since 1970: where the band is.
    Q_PROPERTY(double date READ date WRITE setDate NOTIFY changed)
    // Where the date comes from, when given: each step of the clock sets it,
    // with no binding of the views' to carry it.
    Q_PROPERTY(qv::FrameClock* clock READ clock WRITE setClock NOTIFY clockChanged)
    // Of white: the classic card's by default.
    Q_PROPERTY(qreal trackOpacity READ trackOpacity WRITE setTrackOpacity NOTIFY changed)
    Q_PROPERTY(qreal fillOpacity READ fillOpacity WRITE setFillOpacity NOTIFY changed)

public:
    explicit ProgressBar(QQuickItem* parent = nullptr);

    [[nodiscard]] const QString& fill() const { return m_fill; }
    void setFill(const QString& fill);
    [[nodiscard]] qreal fraction() const { return m_fraction; }
    void setFraction(qreal fraction);
    [[nodiscard]] double date() const override { return m_date; }
    void setDate(double date);
    [[nodiscard]] FrameClock* clock() const { return m_clock; }
    void setClock(FrameClock* clock);
    [[nodiscard]] qreal trackOpacity() const { return m_trackOpacity; }
    void setTrackOpacity(qreal opacity);
    [[nodiscard]] qreal fillOpacity() const { return m_fillOpacity; }
    void setFillOpacity(qreal opacity);

    // What the scene's window asks of a bar whose band it may draw (BandLayer).
    [[nodiscard]] QQuickItem& item() override { return *this; }
    [[nodiscard]] const QQuickItem& item() const override { return *this; }
    [[nodiscard]] bool shimmers() const override;
    [[nodiscard]] bool inBandLayer() const override { return m_inBandLayer; }
    void setInBandLayer(bool in) override;
    [[nodiscard]] QRectF shownBand() const override;
    [[nodiscard]] const QImage& bandPicture(qreal ratio) override;

Q_SIGNALS:
    void changed();
    void clockChanged();

protected:
    void render(QPainter& painter) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    // While the band moves, the track's picture is kept and each step draws
    // only the band over a copy of it.
    [[nodiscard]] QImage picture(qreal ratio) override;

private:
    // What the kept track was drawn for.
    struct TrackLook {
        QRectF bar;
        qreal ratio = 0;
        qreal opacity = 0;
        bool operator==(const TrackLook&) const = default;
    };

    [[nodiscard]] bool fillsShare() const;
    // Tells a window that draws bands of its own whether the bar shimmers.
    void offerToBandLayer();
    [[nodiscard]] const QImage& clearPicture(qreal ratio);
    // The band's rectangle at the date, in points.
    [[nodiscard]] QRectF band() const;
    // Nothing of the band shows: it lies beyond the bar.
    [[nodiscard]] bool bandBeyond() const;
    // The bar's capsule, made anew only when the bar's size changes.
    [[nodiscard]] const QPainterPath& capsule();
    void drawTrack(QPainter& painter);
    // The band's gradient over `at`.
    [[nodiscard]] static QBrush bandBrush(const QRectF& at);
    // Clipped to the capsule.
    void drawBand(QPainter& painter);
    [[nodiscard]] const QImage& trackPicture(qreal ratio);
    // On the step's picture, the kept track's pixels put back.
    [[nodiscard]] QPainter& stepPainter(qreal ratio);
    [[nodiscard]] QRect bandColumns(const QRectF& at, qreal ratio) const;

    QString m_fill = QStringLiteral("track");
    qreal m_fraction = 0;
    double m_date = 0;
    QPointer<FrameClock> m_clock;
    qreal m_trackOpacity = ProgressRow::trackOpacity;
    qreal m_fillOpacity = ProgressRow::fillOpacity;

    QPainterPath m_capsule;
    QRectF m_capsuleBar;
    QImage m_track;
    TrackLook m_trackLook;
    // The last picture made shows the band beyond the bar: the track alone.
    bool m_bandWasBeyond = false;
    bool m_inBandLayer = false;
    // The picture in the scene while the window draws the bar.
    QImage m_clear;
    // A bar that does not shimmer, as it shows.
    QImage m_whole;
    // The picture each step draws over, and the painter that stays on it
    // (declared after it: it ends first), for the track's look m_stepLook.
    QImage m_step;
    std::unique_ptr<QPainter> m_stepPainter;
    TrackLook m_stepLook;
    // The pixels of m_step that differ from the track's: where the last band was drawn.
    QRect m_stepBand;
};

} // namespace qv
