#pragma once

#include <QColor>
#include <QImage>

namespace qv {

// The picture's shape in one colour: each pixel the colour at the pixel's
// opacity, byte for byte as a QPainter fill of the colour in SourceIn mode
// leaves it, on this thread. Qt 6.4 cuts such a fill of 96 rows or more into
// pieces for its thread pool; here every pixel is looked up in the 256
// shades that one small fill of Qt's own gives. Pictures of other formats
// than premultiplied ARGB32 are filled by Qt.
[[nodiscard]] QImage tintedShape(const QImage& picture, const QColor& color);

// The picture over its shadow: its shape in `color`, blurred by `radius`
// pixels and lowered by `offsetY` pixels.
[[nodiscard]] QImage withShadow(const QImage& picture, const QColor& color, double radius, double offsetY);

} // namespace qv
