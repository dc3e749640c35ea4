#include "scene/qt/pictures/WallpaperImages.h"

#include "core/store/Wallpaper.h"
#include "core/sys/ALog.h"
#include "scene/logic/LiquidGlass.h"
#include "scene/logic/WallpaperBackground.h"
#include "scene/qt/pictures/PictureDecoding.h"
#include "scene/qt/pictures/VideoPoster.h"
#include "scene/qt/pixels/Blur.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <set>

namespace qv {

namespace {

// The blurred copy, faded in from the leading edge as the side shade shows it.
QImage sideShadeCopy(const QImage& picture)
{
    QImage copy = blurred(picture, WallpaperBackground::sideBlurRadius);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, 0, copy.width(), 0);
    for (const GradientStop& stop : WallpaperBackground::sideBlurMask)
        mask.setColorAt(stop.location, QColor::fromRgbF(0, 0, 0, static_cast<float>(stop.color.opacity)));
    painter.fillRect(copy.rect(), mask);
    return copy;
}

// A picture refused for its cost is told once per file, however many scenes
// draw it and however often they change size; an unreadable one is not.
void tellRefusal(const QString& path, const PictureDecoder& decoder)
{
    if (!decoder.beyondLimits())
        return;
    static std::mutex lock;
    static std::set<QString> told;
    {
        const std::scoped_lock hold(lock);
        if (!told.insert(path).second)
            return;
    }
    ALog::app.error("Wallpaper: {} {}; the wallpaper stays empty", path.toStdString(), decoder.refusal().toStdString());
}

bool everyPixelOpaque(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
        if (!std::all_of(line, line + pixels.width(), [](uint32_t p) { return (p >> 24) == 0xff; }))
            return false;
    }
    return true;
}

// A picture through which nothing shows is kept without its opacity, so that
// the renderer knows it hides what lies under it and draws none of that.
QImage withoutOpacity(const QImage& picture)
{
    if (!picture.hasAlphaChannel() || !everyPixelOpaque(picture))
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage decodeWallpaper(const QString& path, QSize size)
{
    PictureDecoder decoder(path);
    QImage picture = decoder.decodeFilling(size);
    tellRefusal(path, decoder);
    return picture;
}

} // namespace

WallpaperImages::WallpaperImages(QObject* parent) : QObject(parent) {}

WallpaperImages::~WallpaperImages() = default;

void WallpaperImages::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    reload();
}

void WallpaperImages::setSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    Q_EMIT sizeChanged();
    reload();
}

WallpaperImages::Set WallpaperImages::make(const QString& path, QSize size)
{
    Set set;
    set.poster = Background::isVideo(path.toStdString());
    set.picture = set.poster ? filling(VideoPoster::image(path), size) : withoutOpacity(decodeWallpaper(path, size));
    if (set.picture.isNull())
        return set;
    set.clearGlass = blurred(set.picture, clearGlassBlur * size.height());
    set.regularGlass = blurred(set.picture, regularGlassBlur * size.height());
    set.sideBlur = sideShadeCopy(set.picture);
    return set;
}

void WallpaperImages::forgetPrevious()
{
    if (!hasPrevious())
        return;
    m_previous = Set{};
    Q_EMIT previousChanged();
}

void WallpaperImages::reload()
{
    const std::optional<std::string> path =
        m_path.isEmpty() ? std::nullopt : std::optional<std::string>(m_path.toStdString());
    if (WallpaperBackground::load(path) == WallpaperBackground::Load::none || !m_size.isValid() || m_size.isEmpty()) {
        m_load.drop();
        finished({});
        return;
    }
    if (!m_busy) {
        m_busy = true;
        Q_EMIT busyChanged();
    }
    m_load.start(
        this, [path = m_path, size = m_size] { return make(path, size); },
        [this](Set set) { finished(std::move(set)); });
}

void WallpaperImages::finished(Set set)
{
    const bool stillReplaced = !m_set.poster && !set.poster && m_set.picture.cacheKey() != set.picture.cacheKey();
    m_previous = stillReplaced ? std::move(m_set) : Set{};
    m_set = std::move(set);
    Q_EMIT previousChanged();
    Q_EMIT imagesChanged();
    if (m_busy) {
        m_busy = false;
        Q_EMIT busyChanged();
    }
}

} // namespace qv
