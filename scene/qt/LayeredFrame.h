#pragma once

#include <QImage>

// A frame of a layered movie, as the player reads it: W × 2H, the picture
// upright in rows 0..H-1 and, in rows H..2H-1, a grey matte whose every
// channel is the subject's opacity at the same point of the picture (255:
// subject, 0: none). The subject is the picture seen through that matte.
// The matte shader of the video wallpaper reads frames the same way.
namespace qv::LayeredFrame {

// The top half; a null image for a frame less than two rows high.
[[nodiscard]] QImage picture(const QImage& frame);
// The bottom half as opacity: one byte a pixel.
[[nodiscard]] QImage matte(const QImage& frame);
// The picture with the matte as its alpha, premultiplied.
[[nodiscard]] QImage subject(const QImage& frame);

} // namespace qv::LayeredFrame
