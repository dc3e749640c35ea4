#include "scene/qt/text/TextShadow.h"

#include "scene/qt/pixels/Blur.h"

#include <QPainter>

#include <array>
#include <utility>
#include <cstdint>

namespace qv {

namespace {

void fillIn(QImage& image, const QColor& color)
{
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), color);
}

// What the fill makes of a pixel of each opacity: the fill reads nothing
// else of a pixel. Kept for the colour asked for last on this thread.
const std::array<std::uint32_t, 256>& shades(const QColor& color)
{
    struct Kept {
        QColor color;
        std::array<std::uint32_t, 256> shades{};
    };
    thread_local Kept kept;
    if (kept.color.isValid() && kept.color == color)
        return kept.shades;
    QImage opacities(256, 1, QImage::Format_ARGB32_Premultiplied);
    auto* pixels = reinterpret_cast<std::uint32_t*>(opacities.scanLine(0));
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha)
        pixels[alpha] = qPremultiply(qRgba(255, 255, 255, static_cast<int>(alpha)));
    fillIn(opacities, color);
    const auto* filled = reinterpret_cast<const std::uint32_t*>(opacities.constScanLine(0));
    std::copy(filled, filled + 256, kept.shades.begin());
    kept.color = color;
    return kept.shades;
}

} // namespace

QImage tintedShape(const QImage& picture, const QColor& color)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        QImage shape = picture;
        fillIn(shape, color);
        return shape;
    }
    const std::array<std::uint32_t, 256>& shade = shades(color);
    QImage shape(picture.size(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(picture.devicePixelRatio());
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        auto* out = reinterpret_cast<std::uint32_t*>(shape.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            out[x] = shade[in[x] >> 24];
    }
    return shape;
}

QImage withShadow(const QImage& picture, const QColor& color, double radius, double offsetY)
{
    QImage shadow = blurred(tintedShape(picture, color), radius);
    QImage result;
    if (offsetY == 0 && shadow.format() == QImage::Format_ARGB32_Premultiplied && picture.devicePixelRatio() == 1) {
        // Drawn in place over clear pixels, a premultiplied picture leaves
        // its own pixels: the shadow itself is the start.
        result = std::move(shadow);
        result.setDevicePixelRatio(1);
    } else {
        result = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.drawImage(QPointF(0, offsetY), shadow);
    }
    QPainter painter(&result);
    painter.drawImage(QPointF(0, 0), picture);
    return result;
}

} // namespace qv
