#include "scene/qt/items/SideShade.h"

#include "scene/logic/WallpaperBackground.h"
#include "scene/qt/models/QtValues.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv {

SideShade::SideShade(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void SideShade::paint(QPainter* painter)
{
    paintSideDarkening(*painter, boundingRect());
}

void paintSideDarkening(QPainter& painter, const QRectF& rect)
{
    QLinearGradient across(rect.topLeft(), rect.topRight());
    addStops(across, WallpaperBackground::sideDarkening);
    painter.fillRect(rect, across);
    QLinearGradient corner(rect.bottomLeft(), rect.topRight());
    addStops(corner, WallpaperBackground::sideCornerShade);
    painter.fillRect(rect, corner);
}

} // namespace qv
