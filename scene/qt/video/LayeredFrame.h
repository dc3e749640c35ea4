#pragma once

#include <QImage>

// A frame of a layered movie as the software renderer's route reads it, in
// Qt's images. The packing is the one media/LayeredFrame.h writes down (the
// picture above its grey matte); the matte shader of the video wallpaper
// reads frames the same way on the graphics card.
namespace qv::LayeredFrame {

// The top half; a null image for a frame less than two rows high.
[[nodiscard]] QImage picture(const QImage& frame);
// The bottom half as opacity: one byte a pixel.
[[nodiscard]] QImage matte(const QImage& frame);
// The picture with the matte as its alpha, premultiplied.
[[nodiscard]] QImage subject(const QImage& frame);
// The same from the halves apart: a picture and its matte (Grayscale8) of
// one size; a null image when they differ.
[[nodiscard]] QImage subject(const QImage& picture, const QImage& matte);

} // namespace qv::LayeredFrame
