#pragma once

#include "scene/qt/items/RenderedItem.h"
#include "scene/qt/models/QtValues.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The soft glow around a rounded card's edge: its outline stroked and
// blurred, in full colour, drawn once per size; the view fades it with the
// item's opacity, which costs no new picture.
class GlowOutline : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(qreal glowRadius READ glowRadius WRITE setGlowRadius NOTIFY changed)

public:
    explicit GlowOutline(QQuickItem* parent = nullptr);

    [[nodiscard]] const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    [[nodiscard]] qreal glowRadius() const { return m_glowRadius; }
    void setGlowRadius(qreal radius);

Q_SIGNALS:
    void changed();

protected:
    [[nodiscard]] qreal bleed() const override;
    void render(QPainter& painter) override;
    [[nodiscard]] QImage picture(qreal ratio) override;

private:
    template <typename T>
    void set(T& field, const T& value)
    {
        if (!assignChanged(field, value))
            return;
        rerender();
        Q_EMIT changed();
    }

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    qreal m_lineWidth = 1;
    qreal m_glowRadius = 0;
};

} // namespace qv
