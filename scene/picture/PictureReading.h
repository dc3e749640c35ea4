#pragma once

#include "scene/picture/JpegFrame.h"
#include "scene/picture/PictureAnswer.h"
#include "scene/picture/PictureFit.h"

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <optional>

namespace qv {

// The picture helper's work: a picture read from its bytes, its declared size
// and what its decode would hold judged from its headers first, and a picture
// beyond PictureLimits refused with the reason before a pixel is decoded.
// What the headers do not tell, the helper's own limits bound while it
// decodes. Decoded at the size it is wanted, where the format can, and turned
// upright as the camera meant it.
struct PictureSource {
    // The picture's bytes from their start.
    QIODevice* device = nullptr;
    // The same bytes once more, for a JPEG's frame header; may be null.
    QIODevice* again = nullptr;
    // The format by name (a file's extension); empty to go by the bytes alone.
    QByteArray format;
};

[[nodiscard]] PictureAnswer readPicture(const PictureSource& source, const PictureFit& fit);

// The bytes a decode at `target` holds: the decoder's working memory and
// the picture. `target` is what the decoder is asked for, `declared` what
// the file says; a decoder that cannot scale while it decodes holds the
// whole picture, and a JPEG of several scans all of its coefficients.
[[nodiscard]] int64_t decodeBytes(QSize declared, QSize target, int bytesPerPixel, bool scalesWhileDecoding,
                                  const std::optional<JpegFrame>& jpeg);

} // namespace qv
