#include "scene/qt/LayeredFrame.h"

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
    QImage cut = picture(frame);
    if (cut.isNull())
        return {};
    cut = cut.convertToFormat(QImage::Format_ARGB32);
    cut.setAlphaChannel(matte(frame));
    return cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace qv::LayeredFrame
