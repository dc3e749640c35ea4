#pragma once

#include "scene/qt/items/RenderedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The frame laid over the settings window's preview card: it rounds the
// scene's corners by covering them with the window's colour, strokes the
// card's inner border and casts the card's soft shadow around it. Qt Quick
// cannot clip to a rounded shape or blur without shaders; this item works on
// the software renderer too.
class CardFrame : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    // The colour around the card: the window's.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)

public:
    static constexpr qreal shadowRadius = 14;
    static constexpr qreal shadowOffsetY = 6;
    static constexpr qreal shadowOpacity = 0.18;

    explicit CardFrame(QQuickItem* parent = nullptr);

    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

Q_SIGNALS:
    void changed();

protected:
    [[nodiscard]] qreal bleed() const override { return 2 * shadowRadius + shadowOffsetY; }
    void render(QPainter& painter) override;
    [[nodiscard]] QImage picture(qreal ratio) override;

private:
    [[nodiscard]] QImage shadow(qreal ratio) const;

    qreal m_radius = 0;
    QColor m_color;
    QColor m_borderColor;
};

} // namespace qv
