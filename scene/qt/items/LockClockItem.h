#pragma once

#include "scene/qt/models/QtValues.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The scene's big clock: the date line over the time's digits, drawn with the
// time's gradient, its highlight over the upper half and its soft shadow.
// Painted once per minute, size or style change; it takes no input.
class LockClockItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal s READ s WRITE setS NOTIFY changed)
    Q_PROPERTY(QString family READ family WRITE setFamily NOTIFY changed)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText WRITE setTimeText NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText WRITE setDateText NOTIFY changed)
    Q_PROPERTY(QString dateFamily READ dateFamily WRITE setDateFamily NOTIFY changed)

public:
    explicit LockClockItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    [[nodiscard]] qreal s() const { return m_s; }
    void setS(qreal s);
    [[nodiscard]] const QString& family() const { return m_family; }
    void setFamily(const QString& family);
    [[nodiscard]] int weight() const { return m_weight; }
    void setWeight(int weight);
    [[nodiscard]] const QString& timeText() const { return m_timeText; }
    void setTimeText(const QString& text);
    [[nodiscard]] const QString& dateText() const { return m_dateText; }
    void setDateText(const QString& text);
    [[nodiscard]] const QString& dateFamily() const { return m_dateFamily; }
    void setDateFamily(const QString& family);

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void set(T& field, const T& value)
    {
        if (!assignChanged(field, value))
            return;
        relayout();
        Q_EMIT changed();
    }
    void relayout();
    [[nodiscard]] QPainterPath timePath(qreal centreX, qreal baseline) const;

    qreal m_s = 1;
    QString m_family;
    int m_weight = 700;
    QString m_timeText;
    QString m_dateText;
    QString m_dateFamily;
};

} // namespace qv
