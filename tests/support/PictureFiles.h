#pragma once

#include <QByteArray>
#include <QSize>

namespace qv::test {

// A progressive JPEG of a few hundred bytes whose frame header claims
// `claimed` pixels: a decoder that believes it sets aside the coefficients of
// the whole claim before it finds the data missing. `subsampled` gives its
// colour 4:2:0, else every component is kept at full size (4:4:4).
[[nodiscard]] QByteArray progressiveJpegClaiming(QSize claimed, bool subsampled = true);

// A real JPEG of `size`, colours running across it, as a camera would save it
// (sequential, 4:2:0), or progressive as the web often has it.
[[nodiscard]] QByteArray photoJpeg(QSize size, int quality = 60, bool progressive = false);

} // namespace qv::test
