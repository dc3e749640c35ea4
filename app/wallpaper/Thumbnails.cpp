#include "app/wallpaper/Thumbnails.h"

#include "core/store/Wallpaper.h"
#include "scene/qt/pictures/PictureDecoding.h"
#include "scene/qt/pictures/VideoPoster.h"

#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

namespace qv {

Thumbnails::Thumbnails(int maxPixelSize) : m_maxPixelSize(maxPixelSize) {}

Thumbnails& Thumbnails::shared()
{
    static auto* thumbnails = new Thumbnails(pickerPixelSize);
    return *thumbnails;
}

std::optional<QImage> Thumbnails::cached(const QString& path) const
{
    const auto found = m_cache.constFind(path);
    if (found == m_cache.constEnd())
        return std::nullopt;
    return *found;
}

void Thumbnails::load(const QString& path)
{
    if (path.isEmpty() || m_cache.contains(path) || m_pending.contains(path))
        return;
    m_pending.insert(path);
    // Pictures and video frames decode on Qt's pool at low priority.
    const bool video = Background::isVideo(path.toStdString());
    QThreadPool::globalInstance()->start([this, path, video, size = m_maxPixelSize] {
        // The pool's thread goes back to its priority for the next task.
        QThread* thread = QThread::currentThread();
        // A pool thread starts with the priority of its creator, which it reports as "inherit".
        const QThread::Priority own = thread->priority();
        const QThread::Priority priority = own == QThread::InheritPriority ? QThread::NormalPriority : own;
        thread->setPriority(QThread::LowPriority);
        const QImage image = video ? VideoPoster::frameAt(path, videoFrameTime, {size, size})
                                   : PictureDecoder(path).decodeWithin(size);
        thread->setPriority(priority);
        QMetaObject::invokeMethod(this, [this, path, image] { store(path, image); }, Qt::QueuedConnection);
    });
}

void Thumbnails::store(const QString& path, const QImage& image)
{
    m_pending.remove(path);
    if (!image.isNull())
        m_cache.insert(path, image);
    Q_EMIT finished(path);
}

} // namespace qv
