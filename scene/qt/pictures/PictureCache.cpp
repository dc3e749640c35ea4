#include "scene/qt/pictures/PictureCache.h"

namespace qv {

namespace {

// QCache counts costs as ints: kibibytes keep a large budget in range.
qsizetype kibibytes(qsizetype bytes)
{
    return std::max<qsizetype>(1, bytes / 1024);
}

} // namespace

PictureCache::PictureCache(qsizetype budgetBytes) : m_pictures(kibibytes(budgetBytes)) {}

QImage PictureCache::find(const QByteArray& key)
{
    const QImage* picture = m_pictures.object(key);
    return picture ? *picture : QImage();
}

void PictureCache::keep(const QByteArray& key, const QImage& picture)
{
    if (picture.isNull())
        return;
    m_pictures.insert(key, new QImage(picture), kibibytes(picture.sizeInBytes()));
}

} // namespace qv
