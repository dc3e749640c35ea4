#pragma once

#include <QImage>

namespace qv {

// The picture scaled as image.scaled(size, Qt::IgnoreAspectRatio,
// Qt::SmoothTransformation) scales it, byte for byte, without handing any of
// the work to Qt's thread pool.
//
// Qt 6.4 cuts the smooth scaling of a source of 131,072 pixels or more into
// bands of target rows, one per 65,536 source pixels, hands them to its
// global pool and waits for them. Such pictures are scaled here by
// smoothScaledHere(); smaller ones, and any on one of the pool's own threads,
// which Qt keeps on the calling thread, by Qt itself.
[[nodiscard]] QImage scaledOnThisThread(const QImage& image, QSize size);

// Qt 6.4's smooth scaling of a premultiplied ARGB32 picture, redone: each
// side is sampled on its own, growing by blending two neighbours by a weight
// in 256ths, shrinking by summing a run of source pixels with weights in
// 16384ths (a part of the first and of the last), each sum rounded down as
// Qt rounds it. Pictures of other formats are scaled by Qt.
[[nodiscard]] QImage smoothScaledHere(const QImage& image, QSize size);

} // namespace qv
