#include "scene/qt/SubjectCutoutImage.h"

#include "scene/logic/WallpaperBackground.h"
#include "scene/qt/PictureDecoding.h"
#include "scene/qt/QtValues.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv {

namespace {

// The wallpaper's bottom shade, drawn only where the cut-out is opaque.
void shadeSubject(QImage& cutout)
{
    QPainter painter(&cutout);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QLinearGradient shade(0, 0, 0, cutout.height());
    addStops(shade, WallpaperBackground::bottomShade);
    painter.fillRect(cutout.rect(), shade);
}

} // namespace

SubjectCutoutImage::SubjectCutoutImage(QObject* parent) : QObject(parent) {}

SubjectCutoutImage::~SubjectCutoutImage() = default;

void SubjectCutoutImage::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    reload();
}

void SubjectCutoutImage::setSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    Q_EMIT sizeChanged();
    reload();
}

QImage SubjectCutoutImage::make(const QString& path, QSize size)
{
    QImage cutout = decodeFilling(path, size);
    if (!cutout.isNull())
        shadeSubject(cutout);
    return cutout;
}

void SubjectCutoutImage::reload()
{
    if (m_path.isEmpty() || !m_size.isValid() || m_size.isEmpty()) {
        m_load.drop();
        finished({}, {});
        return;
    }
    setBusy(true);
    m_load.start(
        this, [path = m_path, size = m_size] { return make(path, size); },
        [this, path = m_path](QImage picture) { finished(path, std::move(picture)); });
}

void SubjectCutoutImage::finished(const QString& path, QImage picture)
{
    const bool fresh = !picture.isNull() && path != m_shownPath;
    m_shownPath = picture.isNull() ? QString() : path;
    m_picture = std::move(picture);
    Q_EMIT pictureChanged();
    if (fresh)
        Q_EMIT arrived();
    setBusy(false);
}

void SubjectCutoutImage::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

} // namespace qv
