#pragma once

#include "scene/qt/RenderedItem.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The progress row's bar: the track, and over it the fill as far as the
// progress goes or the shimmer's band where it is at `date`, all clipped to
// the bar's capsule.
class ProgressBar : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // "bar", "shimmer" or "none".
    Q_PROPERTY(QString fill READ fill WRITE setFill NOTIFY changed)
    Q_PROPERTY(qreal fraction READ fraction WRITE setFraction NOTIFY changed)
    // Seconds since 1970: where the band is.
    Q_PROPERTY(double date READ date WRITE setDate NOTIFY changed)

public:
    explicit ProgressBar(QQuickItem* parent = nullptr);

    [[nodiscard]] const QString& fill() const { return m_fill; }
    void setFill(const QString& fill);
    [[nodiscard]] qreal fraction() const { return m_fraction; }
    void setFraction(qreal fraction);
    [[nodiscard]] double date() const { return m_date; }
    void setDate(double date);

Q_SIGNALS:
    void changed();

protected:
    void render(QPainter& painter) override;

private:
    QString m_fill = QStringLiteral("none");
    qreal m_fraction = 0;
    double m_date = 0;
};

} // namespace qv
