#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>

namespace qv {

// A reader of a picture file that turns the picture upright as the camera
// meant it. What is not a regular file (links followed) is never opened: its
// reader reads nothing.
[[nodiscard]] std::unique_ptr<QImageReader> uprightReader(const QString& path);

// The picture's size once upright; invalid when the file does not say.
[[nodiscard]] QSize uprightSize(const QImageReader& reader);

// Has the reader decode the picture at `size`, given upright: formats that
// can decode fewer pixels do, the others are scaled after decoding.
void decodeAt(QImageReader& reader, QSize size);

// The picture filling `size` with its aspect ratio kept, centred, the overflow
// cut evenly, as the scene draws its wallpaper; premultiplied, its alpha kept.
// Only as many pixels as the size needs are decoded. A null image when the
// file cannot be read.
[[nodiscard]] QImage decodeFilling(const QString& path, QSize size);

// A picture already decoded, filling `size` the same way; null for a null one.
[[nodiscard]] QImage filling(const QImage& picture, QSize size);

} // namespace qv
