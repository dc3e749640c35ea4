#include "app/wallpaper/ThumbnailDecoding.h"

#include "scene/qt/PictureDecoding.h"

#include <algorithm>
#include <cmath>

namespace qv {

QSize fittedSize(QSize size, int maxPixelSize)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixelSize)
        return size;
    const double scale = double(maxPixelSize) / longer;
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

QImage decodeThumbnail(const QString& path, int maxPixelSize)
{
    const auto reader = uprightReader(path);
    const QSize size = reader->size();
    if (size.isValid())
        reader->setScaledSize(fittedSize(size, maxPixelSize));
    QImage image = reader->read();
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixelSize)
        return image;
    return image.scaled(fittedSize(image.size(), maxPixelSize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace qv
