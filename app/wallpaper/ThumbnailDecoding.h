#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace qv {

// The size within `maxPixelSize` on the longer side, proportions kept; a
// smaller picture keeps its own size.
[[nodiscard]] QSize fittedSize(QSize size, int maxPixelSize);

// The picture in the file, upright, at most `maxPixelSize` on its longer
// side. Decoders that can scale while decoding (JPEG) never build the full
// picture. A null image when the file does not decode.
[[nodiscard]] QImage decodeThumbnail(const QString& path, int maxPixelSize);

} // namespace qv
