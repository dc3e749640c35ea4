#pragma once

#include <QImage>

namespace qv {

// The picture scaled as image.scaled(size, Qt::IgnoreAspectRatio,
// Qt::SmoothTransformation) scales it, byte for byte, all of it on the
// calling thread.
//
// Qt 6.4 cuts the smooth scaling of a source of 131,072 pixels or more into
// bands of target rows, one per 65,536 source pixels, hands them to its
// global pool and waits for them. Here Qt's sampling is redone: each side on
// its own, growing by blending two neighbours by a weight in 256ths (rows
// first, then columns), shrinking by summing a run of source pixels with
// weights in 16384ths (a part of the first and of the last), each sum
// rounded down where Qt rounds it. Summed in fewer steps than Qt's, it also
// costs less than Qt's on one thread. Pictures of other formats than
// premultiplied ARGB32 are scaled by Qt.
[[nodiscard]] QImage scaledOnThisThread(const QImage& image, QSize size);

} // namespace qv
