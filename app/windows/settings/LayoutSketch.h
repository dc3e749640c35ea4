#pragma once

#include "core/store/BackgroundFile.h"
#include "scene/qt/items/RenderedItem.h"

#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace qv {

// One white rounded rectangle of a layout's miniature: position and size as
// fractions of the sketch's width and height, corner radius as a fraction
// of its width.
struct SketchShape {
    QRectF frame;
    double radius;
    double opacity;
};

// The miniature's shapes for a layout, back to front.
[[nodiscard]] std::vector<SketchShape> sketchShapes(SaverLayout layout);

// The miniature drawing of a layout on its card in the settings window: a
// dark gradient with the clock, cards and rows of the layout as white
// shapes, in a rounded rectangle.
class LayoutSketch : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // "classic", "lyrics" or "queue"; anything else draws the classic layout.
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit LayoutSketch(QQuickItem* parent = nullptr);

    [[nodiscard]] QString layout() const { return m_layout; }
    void setLayout(const QString& layout);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

Q_SIGNALS:
    void layoutChanged();
    void radiusChanged();

protected:
    void render(QPainter& painter) override;

private:
    QString m_layout = QStringLiteral("classic");
    qreal m_radius = 8;
};

} // namespace qv
