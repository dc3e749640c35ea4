#include "scene/qt/video/PlanarVideoFrame.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <utility>

namespace qv::PlanarVideoFrame {

namespace {

std::optional<YuvLayout> layoutOf(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12: return YuvLayout::yuv420p;
    case QVideoFrameFormat::Format_NV12: return YuvLayout::nv12;
    case QVideoFrameFormat::Format_NV21: return YuvLayout::nv21;
    case QVideoFrameFormat::Format_YUV422P: return YuvLayout::yuv422p;
    case QVideoFrameFormat::Format_YUYV: return YuvLayout::yuyv;
    case QVideoFrameFormat::Format_UYVY: return YuvLayout::uyvy;
    default: return std::nullopt;
    }
}

// As Qt's own conversion reads them: an unnamed matrix is BT.709 for HD
// pictures and BT.601 below; Adobe RGB is BT.601 on the full range.
void setColours(PlanarFrame& frame, const QVideoFrameFormat& format)
{
    frame.fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT601: frame.matrix = YuvMatrix::bt601; break;
    case QVideoFrameFormat::ColorSpace_BT709: frame.matrix = YuvMatrix::bt709; break;
    case QVideoFrameFormat::ColorSpace_BT2020: frame.matrix = YuvMatrix::bt2020; break;
    case QVideoFrameFormat::ColorSpace_AdobeRgb:
        frame.matrix = YuvMatrix::bt601;
        frame.fullRange = true;
        break;
    default: frame.matrix = format.frameHeight() > 576 ? YuvMatrix::bt709 : YuvMatrix::bt601; break;
    }
}

// A picture of the size and format, written by `convert`; null when it
// cannot be made or written.
template <typename Convert>
QImage converted(int width, int rows, QImage::Format format, Convert convert)
{
    QImage image(width, rows, format);
    if (image.isNull() || !convert(image.bits(), static_cast<int>(image.bytesPerLine())))
        return {};
    return image;
}

} // namespace

std::optional<PlanarFrame> planes(const QVideoFrame& mapped)
{
    const QVideoFrameFormat format = mapped.surfaceFormat();
    const std::optional<YuvLayout> layout = layoutOf(format.pixelFormat());
    if (!layout || !mapped.isMapped() || mapped.mirrored() || mapped.rotationAngle() != QVideoFrame::Rotation0 ||
        format.scanLineDirection() != QVideoFrameFormat::TopToBottom)
        return std::nullopt;
    PlanarFrame frame;
    frame.layout = *layout;
    frame.width = mapped.width();
    frame.height = mapped.height();
    const int count = mapped.planeCount();
    for (int i = 0; i < count && i < 3; ++i) {
        frame.planes[i] = mapped.bits(i);
        frame.strides[i] = mapped.bytesPerLine(i);
        frame.sizes[i] = static_cast<size_t>(std::max(mapped.mappedBytes(i), 0));
    }
    if (format.pixelFormat() == QVideoFrameFormat::Format_YV12) {
        std::swap(frame.planes[1], frame.planes[2]);
        std::swap(frame.strides[1], frame.strides[2]);
        std::swap(frame.sizes[1], frame.sizes[2]);
    }
    setColours(frame, format);
    return frame;
}

QImage colour(PlanarConverter& converter, const PlanarFrame& frame, int top, int rows)
{
    return converted(frame.width, rows, QImage::Format_RGB32, [&](uchar* out, int stride) {
        return converter.toRgb32(frame, top, rows, out, stride);
    });
}

QImage luminance(PlanarConverter& converter, const PlanarFrame& frame, int top, int rows)
{
    return converted(frame.width, rows, QImage::Format_Grayscale8, [&](uchar* out, int stride) {
        return converter.toGrey(frame, top, rows, out, stride);
    });
}

} // namespace qv::PlanarVideoFrame
