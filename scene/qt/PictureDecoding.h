#pragma once

#include "scene/qt/JpegFrame.h"

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace qv {

// What decoding one picture may cost the application.
namespace PictureLimits {
// The most pixels a picture may declare: the 200-megapixel photo of a phone
// or a camera is taken, a few hundred bytes that claim a gigapixel are not.
inline constexpr int64_t maxPixels = 250'000'000;
// The most memory one decode may hold: what the decoder keeps while it works
// and the picture it gives.
inline constexpr int64_t maxDecodeBytes = int64_t(1) << 30;
// Decodes that hold more take turns, so that the scene, the settings card,
// the picker and the cut-out decoding one large picture at once do not add up.
inline constexpr int64_t largeDecodeBytes = int64_t(128) << 20;
} // namespace PictureLimits

// The one way the application decodes a picture file. The picture's declared
// size and what its decode would hold are read from its headers first, and a
// picture beyond PictureLimits is refused before a pixel is decoded, with the
// reason. It is decoded at the size it is needed, where the format can, and
// turned upright as the camera meant it. Use from any thread, one object on
// one thread.
class PictureDecoder {
public:
    // How the format is found: by the file's extension, else its bytes; or by
    // the bytes alone, for a file without an extension.
    enum class FormatFrom { name, content };

    explicit PictureDecoder(const QString& path, FormatFrom from = FormatFrom::name);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Why the picture is not decoded, as a phrase after its file name ("is too
    // large: …"); empty while it may be. Set from the headers, or by a failed
    // decode.
    [[nodiscard]] const QString& refusal() const { return m_refusal; }
    [[nodiscard]] bool usable() const { return m_refusal.isEmpty(); }
    // Refused for what it would cost, not for being unreadable.
    [[nodiscard]] bool beyondLimits() const { return m_beyondLimits; }
    // The size it declares, upright; invalid when its headers were refused.
    [[nodiscard]] QSize size() const { return m_size; }

    // The picture at `size` (upright), or at its own size when `size` is
    // invalid or larger on a side. Null when it is refused or fails to decode.
    [[nodiscard]] QImage decode(QSize size = {});
    // At most `longest` pixels on its longer side.
    [[nodiscard]] QImage decodeWithin(int longest);
    // Large enough to cover `size` with its aspect kept.
    [[nodiscard]] QImage decodeCovering(QSize size);

    // The bytes a decode at `target` holds: the decoder's working memory and
    // the picture. `target` is what the decoder is asked for, `declared` what
    // the file says; a decoder that cannot scale while it decodes holds the
    // whole picture, and a JPEG of several scans all of its coefficients.
    [[nodiscard]] static int64_t decodeBytes(QSize declared, QSize target, int bytesPerPixel,
                                             bool scalesWhileDecoding, const std::optional<JpegFrame>& jpeg);

private:
    void refuse(QString reason);
    void refuseAsTooCostly(QString reason);
    void readHeaders(const QString& path);
    [[nodiscard]] int64_t workingBytes() const;

    std::unique_ptr<QImageReader> m_reader;
    QSize m_size;
    int m_bytesPerPixel = 4;
    std::optional<JpegFrame> m_jpeg;
    QString m_refusal;
    bool m_beyondLimits = false;
};

// A size with its aspect kept and at most `longest` pixels on its longer side.
[[nodiscard]] QSize fittedSize(QSize size, int longest);

// The picture filling `size` with its aspect ratio kept, centred, the overflow
// cut evenly, as the scene draws its wallpaper; premultiplied, its alpha kept.
// Only as many pixels as the size needs are decoded. A null image when the
// file cannot be read or is refused.
[[nodiscard]] QImage decodeFilling(const QString& path, QSize size);

// A picture already decoded, filling `size` the same way; null for a null one.
[[nodiscard]] QImage filling(const QImage& picture, QSize size);

} // namespace qv
