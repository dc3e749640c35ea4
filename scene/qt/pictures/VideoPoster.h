#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace qv {

// A still of a video wallpaper: its first frame, for what needs a picture of
// the video (the side shade's blurred copy, the glass backdrops).
namespace VideoPoster {

// Posters are never larger than this on either side.
inline constexpr QSize largest{1280, 1280};

// The first frame, upright as the video is meant to be shown, made smaller to
// fit within `largest` with its proportions kept; the image is the frame's
// own pixel size. A null image when the file has no frame to read. Decoding
// takes a while: call it off the main thread (WallpaperImages does, in its
// background load).
[[nodiscard]] QImage image(const QString& path);

// The frame shown `seconds` into the video (the last one of a shorter
// video), upright, made smaller to fit within `box`. A null image when the
// file has no frame to read. Decodes every frame before it: call it off the
// main thread.
[[nodiscard]] QImage frameAt(const QString& path, double seconds, QSize box);

} // namespace VideoPoster

} // namespace qv
