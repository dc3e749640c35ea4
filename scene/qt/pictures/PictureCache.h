#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>

namespace qv {

// Finished pictures by what they show, the least recently used given up
// first once they hold more than their budget: a text drawn again as it was
// (the leaving header that takes the shown one's place, a session shown
// again, an item made anew) is neither drawn nor blurred again.
class PictureCache {
public:
    explicit PictureCache(qsizetype budgetBytes);

    // The picture kept under `key`; a null picture when there is none.
    [[nodiscard]] QImage find(const QByteArray& key);
    void keep(const QByteArray& key, const QImage& picture);

private:
    QCache<QByteArray, QImage> m_pictures;
};

} // namespace qv
