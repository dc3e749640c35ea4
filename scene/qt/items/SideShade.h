#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;
class QRectF;

namespace qv {

// The two darkening gradients of the side layouts' shade: across from the
// leading edge, and up from the bottom-leading corner. Painted once per size.
class SideShade : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SideShade(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

// Paints those gradients over `rect`, with the painter's composition mode:
// the subject cut-out lays them over the subject alone.
void paintSideDarkening(QPainter& painter, const QRectF& rect);

} // namespace qv
