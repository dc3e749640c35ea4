#pragma once

#include "scene/logic/ProgressRow.h"
#include "scene/logic/TurnProgress.h"
#include "scene/qt/RenderedItem.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A progress bar of the cards: the track, and over it the fill as far as the
// progress goes or the shimmer's band where it is at `date`, all clipped to
// the bar's capsule.
class ProgressBar : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // fillName() of the turn's fill: "track", "fraction", "shimmer" or "full".
    Q_PROPERTY(QString fill READ fill WRITE setFill NOTIFY changed)
    // The share of the bar that a "fraction" or "full" fill covers.
    Q_PROPERTY(qreal fraction READ fraction WRITE setFraction NOTIFY changed)
    // Seconds since 1970: where the band is.
    Q_PROPERTY(double date READ date WRITE setDate NOTIFY changed)
    // Of white: the classic card's by default.
    Q_PROPERTY(qreal trackOpacity READ trackOpacity WRITE setTrackOpacity NOTIFY changed)
    Q_PROPERTY(qreal fillOpacity READ fillOpacity WRITE setFillOpacity NOTIFY changed)

public:
    explicit ProgressBar(QQuickItem* parent = nullptr);

    // The name the bar takes for a turn's fill.
    [[nodiscard]] static QString fillName(TurnProgress::Fill fill);

    [[nodiscard]] const QString& fill() const { return m_fill; }
    void setFill(const QString& fill);
    [[nodiscard]] qreal fraction() const { return m_fraction; }
    void setFraction(qreal fraction);
    [[nodiscard]] double date() const { return m_date; }
    void setDate(double date);
    [[nodiscard]] qreal trackOpacity() const { return m_trackOpacity; }
    void setTrackOpacity(qreal opacity);
    [[nodiscard]] qreal fillOpacity() const { return m_fillOpacity; }
    void setFillOpacity(qreal opacity);

Q_SIGNALS:
    void changed();

protected:
    void render(QPainter& painter) override;

private:
    [[nodiscard]] bool fillsShare() const;

    QString m_fill = QStringLiteral("track");
    qreal m_fraction = 0;
    double m_date = 0;
    qreal m_trackOpacity = ProgressRow::trackOpacity;
    qreal m_fillOpacity = ProgressRow::fillOpacity;
};

} // namespace qv
