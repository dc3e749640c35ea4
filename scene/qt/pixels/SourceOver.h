#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace qv {

// Draws `picture` (premultiplied) over `frame` (opaque or premultiplied,
// 32 bits a pixel) with its top-left pixel on `at`, within `area` of the
// frame, which the picture covers: source over, pixel for pixel. Qt's raster
// engine blends a picture that lands on whole pixels at its own size this
// way, whichever of its paths draws it: the same bytes, without a painter.
void drawSourceOver(QImage& frame, const QImage& picture, QPoint at, const QRect& area);

} // namespace qv
