#include "scene/qt/video/LayeredFrame.h"

#include "media/LayeredFrame.h"

namespace qv::LayeredFrame {

namespace {

int pictureRows(const QImage& frame)
{
    return pictureSize(FrameSize{frame.width(), frame.height()}).height;
}

} // namespace

QImage picture(const QImage& frame)
{
    const int rows = pictureRows(frame);
    if (rows == 0)
        return {};
    return frame.copy(0, 0, frame.width(), rows);
}

QImage matte(const QImage& frame)
{
    const int rows = pictureRows(frame);
    if (rows == 0)
        return {};
    // The matte's grey has neutral colour, so its intensity is its opacity.
    return frame.copy(0, rows, frame.width(), rows).convertToFormat(QImage::Format_Grayscale8);
}

QImage subject(const QImage& frame)
{
    return subject(picture(frame), matte(frame));
}

// In one pass over the pixels: a frame's subject is made for every frame of
// the video.
QImage subject(const QImage& picture, const QImage& matte)
{
    if (picture.isNull() || picture.size() != matte.size())
        return {};
    const QImage colour = picture.convertToFormat(QImage::Format_RGB32);
    const QImage opacity = matte.convertToFormat(QImage::Format_Grayscale8);
    QImage cut(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (cut.isNull())
        return {};
    for (int y = 0; y < cut.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const uchar* alpha = opacity.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(cut.scanLine(y));
        for (int x = 0; x < cut.width(); ++x)
            to[x] = qPremultiply(qRgba(qRed(from[x]), qGreen(from[x]), qBlue(from[x]), alpha[x]));
    }
    return cut;
}

} // namespace qv::LayeredFrame
