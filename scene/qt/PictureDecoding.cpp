#include "scene/qt/PictureDecoding.h"

#include "core/sys/Files.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv {

namespace {

bool turned(const QImageReader& reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

} // namespace

std::unique_ptr<QImageReader> uprightReader(const QString& path)
{
    // A reader of nothing for a FIFO or a device, whose opening or reading
    // could hold the decoding thread for good.
    auto reader = isRegularFile(path.toStdString()) ? std::make_unique<QImageReader>(path)
                                                    : std::make_unique<QImageReader>();
    reader->setAutoTransform(true);
    return reader;
}

QSize uprightSize(const QImageReader& reader)
{
    QSize size = reader.size();
    if (size.isValid() && turned(reader))
        size.transpose();
    return size;
}

void decodeAt(QImageReader& reader, QSize size)
{
    if (turned(reader))
        size.transpose();
    reader.setScaledSize(size);
}

QImage decodeFilling(const QString& path, QSize size)
{
    const auto reader = uprightReader(path);
    const QSize full = uprightSize(*reader);
    if (full.isValid()) {
        const double scale = std::max(double(size.width()) / full.width(), double(size.height()) / full.height());
        if (scale < 1)
            decodeAt(*reader, QSize(static_cast<int>(std::ceil(full.width() * scale)),
                                    static_cast<int>(std::ceil(full.height() * scale))));
    }
    return filling(reader->read(), size);
}

QImage filling(const QImage& picture, QSize size)
{
    if (picture.isNull())
        return {};
    const QImage image = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(),
                     size.height());
    return image.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace qv
