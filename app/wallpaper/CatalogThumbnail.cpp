#include "app/wallpaper/CatalogStore.h"

#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int maxPixelSize = 240;

// Process-wide and main thread only: a path keeps its first thumbnail.
QHash<QString, QImage>& thumbs()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// The size within maxPixelSize on the longer side, proportions kept; a
// smaller picture keeps its own size.
QSize fitted(QSize size)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixelSize)
        return size;
    const double scale = double(maxPixelSize) / longer;
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

QImage decodeThumbnail(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Decoders that can scale while decoding (JPEG) never build the full picture.
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(fitted(size));
    QImage image = reader.read();
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixelSize)
        return image;
    return image.scaled(fitted(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<QImage> CatalogStore::thumbnail(const Catalog::Item& item)
{
    const QString path = QString::fromStdString(item.path);
    const auto cached = thumbs().constFind(path);
    if (cached != thumbs().constEnd())
        return *cached;
    QImage image = decodeThumbnail(path);
    if (image.isNull())
        return std::nullopt;
    thumbs().insert(path, image);
    return image;
}

} // namespace qv
