#include "scene/qt/items/SubjectCutoutImage.h"

#include "scene/logic/WallpaperBackground.h"
#include "scene/qt/items/SideShade.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/pictures/PictureDecoding.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv {

namespace {

void paintBottomShade(QPainter& painter, const QRect& rect)
{
    QLinearGradient shade(0, 0, 0, rect.height());
    addStops(shade, WallpaperBackground::bottomShade);
    painter.fillRect(rect, shade);
}

// A picture of another size (the wallpaper's, while a new size loads) is
// stretched to the cut-out's until the one of its size comes.
QImage atSize(const QImage& picture, QSize size)
{
    return (picture.size() == size ? picture : filling(picture, size))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

SubjectCutoutImage::Pictures bothPictures(QImage opacity, const SubjectCutoutImage::Wallpaper& wallpaper)
{
    using Shades = SubjectCutoutImage::Shades;
    QImage picture = SubjectCutoutImage::subject(opacity, wallpaper, Shades::bottom);
    QImage side = SubjectCutoutImage::subject(opacity, wallpaper, Shades::bottomAndSide);
    return {std::move(opacity), std::move(picture), std::move(side)};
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

void SubjectCutoutImage::setWallpaper(WallpaperImages* wallpaper)
{
    if (wallpaper == m_wallpaper)
        return;
    disconnect(m_wallpaperConnection);
    m_wallpaper = wallpaper;
    if (wallpaper)
        m_wallpaperConnection =
            connect(wallpaper, &WallpaperImages::imagesChanged, this, &SubjectCutoutImage::followWallpaper);
    Q_EMIT wallpaperChanged();
    followWallpaper();
}

QImage SubjectCutoutImage::opacityOf(const QString& path, QSize size)
{
    const QImage cutout = decodeFilling(path, size);
    return cutout.isNull() ? cutout : cutout.convertToFormat(QImage::Format_Alpha8);
}

QImage SubjectCutoutImage::subject(const QImage& opacity, const Wallpaper& wallpaper, Shades shades)
{
    if (opacity.isNull() || wallpaper.picture.isNull())
        return {};
    QImage subject = atSize(wallpaper.picture, opacity.size());
    QPainter painter(&subject);
    const QRect rect = subject.rect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBottomShade(painter, rect);
    if (shades == Shades::bottomAndSide) {
        if (!wallpaper.sideBlur.isNull())
            painter.drawImage(QRectF(rect), wallpaper.sideBlur);
        paintSideDarkening(painter, rect);
    }
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(rect, opacity);
    return subject;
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
        this,
        [path = m_path, size = m_size, wallpaper = wallpaperNow()] {
            return bothPictures(opacityOf(path, size), wallpaper);
        },
        [this, path = m_path](Pictures pictures) { finished(path, std::move(pictures)); });
}

// Only while no load is under way: the opacity kept is then the path's.
void SubjectCutoutImage::reshade()
{
    setBusy(true);
    m_load.start(
        this,
        [opacity = m_pictures.opacity, wallpaper = wallpaperNow()] { return bothPictures(opacity, wallpaper); },
        [this, path = m_path](Pictures pictures) { finished(path, std::move(pictures)); });
}

// A load under way took the wallpaper's pictures that these replace; a
// subject already cut out is only made of them anew.
void SubjectCutoutImage::followWallpaper()
{
    if (m_busy)
        reload();
    else if (!m_pictures.opacity.isNull())
        reshade();
}

void SubjectCutoutImage::finished(const QString& path, Pictures pictures)
{
    const bool fresh = !pictures.picture.isNull() && path != m_shownPath;
    m_shownPath = pictures.picture.isNull() ? QString() : path;
    m_pictures = std::move(pictures);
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

// A video's poster is no picture the scene shows.
SubjectCutoutImage::Wallpaper SubjectCutoutImage::wallpaperNow() const
{
    if (!m_wallpaper)
        return {};
    return {m_wallpaper->poster() ? QImage() : m_wallpaper->picture(), m_wallpaper->sideBlur()};
}

} // namespace qv
