#include "app/wallpaper/CatalogStore.h"

#include "app/wallpaper/ThumbnailDecoding.h"

#include <QHash>

namespace qv {

namespace {

constexpr int maxPixelSize = 240;

// Process-wide and main thread only: a path keeps its first thumbnail.
QHash<QString, QImage>& thumbs()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace

std::optional<QImage> CatalogStore::thumbnail(const Catalog::Item& item)
{
    const QString path = QString::fromStdString(item.path);
    const auto cached = thumbs().constFind(path);
    if (cached != thumbs().constEnd())
        return *cached;
    QImage image = decodeThumbnail(path, maxPixelSize);
    if (image.isNull())
        return std::nullopt;
    thumbs().insert(path, image);
    return image;
}

} // namespace qv
