#include "scene/qt/SubjectCutoutImage.h"

#include "scene/logic/WallpaperBackground.h"
#include "scene/qt/PictureDecoding.h"
#include "scene/qt/QtValues.h"
#include "scene/qt/SideShade.h"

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

// The wallpaper's bottom shade, drawn only where the cut-out is opaque.
void shadeSubject(QImage& cutout)
{
    QPainter painter(&cutout);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    paintBottomShade(painter, cutout.rect());
}

SubjectCutoutImage::Pictures bothPictures(QImage cutout, const QImage& picture, const QImage& sideBlur)
{
    QImage side = SubjectCutoutImage::underSideShade(cutout, picture, sideBlur);
    return {std::move(cutout), std::move(side)};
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
        m_wallpaperConnection = connect(wallpaper, &WallpaperImages::imagesChanged, this, [this] {
            // A load under way took the pictures these replace.
            if (m_busy)
                reload();
            else if (loaded())
                reshade();
        });
    Q_EMIT wallpaperChanged();
    if (loaded())
        reshade();
}

QImage SubjectCutoutImage::make(const QString& path, QSize size)
{
    QImage cutout = decodeFilling(path, size);
    if (!cutout.isNull())
        shadeSubject(cutout);
    return cutout;
}

QImage SubjectCutoutImage::underSideShade(const QImage& cutout, const QImage& picture, const QImage& sideBlur)
{
    if (cutout.isNull() || picture.isNull())
        return {};
    // Pictures of another size (the wallpaper's, while a new size loads)
    // are stretched to the cut-out's until those of its size come.
    QImage side = (picture.size() == cutout.size() ? picture : filling(picture, cutout.size()))
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&side);
    const QRect rect = side.rect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBottomShade(painter, rect);
    if (!sideBlur.isNull())
        painter.drawImage(QRectF(rect), sideBlur);
    paintSideDarkening(painter, rect);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(rect, cutout);
    return side;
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
        [path = m_path, size = m_size, picture = wallpaperPicture(), blur = wallpaperBlur()] {
            return bothPictures(make(path, size), picture, blur);
        },
        [this, path = m_path](Pictures pictures) { finished(path, std::move(pictures)); });
}

void SubjectCutoutImage::reshade()
{
    setBusy(true);
    m_load.start(
        this,
        [cutout = m_pictures.picture, picture = wallpaperPicture(), blur = wallpaperBlur()] {
            return bothPictures(cutout, picture, blur);
        },
        [this, path = m_shownPath](Pictures pictures) { finished(path, std::move(pictures)); });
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
QImage SubjectCutoutImage::wallpaperPicture() const
{
    return m_wallpaper && !m_wallpaper->poster() ? m_wallpaper->picture() : QImage();
}

QImage SubjectCutoutImage::wallpaperBlur() const
{
    return m_wallpaper ? m_wallpaper->sideBlur() : QImage();
}

} // namespace qv
