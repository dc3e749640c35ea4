#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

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

} // namespace qv
