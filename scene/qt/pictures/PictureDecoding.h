#pragma once

#include "scene/picture/PictureAnswer.h"
#include "scene/picture/PictureFit.h"
#include "scene/picture/PictureLimits.h"
#include "scene/qt/pictures/PictureHelper.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace qv {

// The one way the application decodes a picture. A picture file is decoded
// by the picture helper (PictureHelper), whose memory and processor time are
// bounded whatever the file says of itself: it reads the declared size and
// what the decode would hold from the headers and refuses a picture beyond
// PictureLimits before a pixel is decoded, with the reason, and hands back
// only the size that is wanted, upright as the camera meant it. The
// application's own pictures (resource paths, ":/…") are decoded here. One
// object on one thread; a file's decode waits for its helper, so it belongs
// off the main thread (a chosen picture's header check is the exception).
class PictureDecoder {
public:
    // How the format is found: by the file's extension, else its bytes; or by
    // the bytes alone, for a file without an extension.
    enum class FormatFrom { name, content };
    using Lane = PictureHelper::Lane;

    explicit PictureDecoder(QString path, FormatFrom from = FormatFrom::name, Lane lane = Lane::onScreen);

    // Reads the headers alone: whether a decode would be refused by them.
    bool check();
    // At most `box` on each side with its aspect kept; never enlarged.
    [[nodiscard]] QImage decodeWithin(QSize box);
    // At most `longest` pixels on its longer side.
    [[nodiscard]] QImage decodeWithin(int longest) { return decodeWithin(QSize(longest, longest)); }
    // Filling `size` with its aspect ratio kept, centred, the overflow cut
    // evenly, as the scene draws its wallpaper; premultiplied, its alpha kept.
    [[nodiscard]] QImage decodeFilling(QSize size);

    // Why the picture is not decoded, as a phrase after its file name ("is too
    // large: …"); empty while it may be. Set by the last check or decode.
    [[nodiscard]] const QString& refusal() const { return m_answer.refusal; }
    [[nodiscard]] bool usable() const { return m_answer.refusal.isEmpty(); }
    // Refused for what it would cost, not for being unreadable.
    [[nodiscard]] bool beyondLimits() const { return m_answer.beyondLimits; }
    // Refused without a verdict on the picture (see PictureAnswer): a later
    // decode may give it.
    [[nodiscard]] bool mayDecodeLater() const { return m_answer.mayDecodeLater; }
    // The size it declares, upright; invalid before a check or decode, or
    // when its headers were refused.
    [[nodiscard]] QSize size() const { return m_answer.declared; }

private:
    QImage answer(const PictureFit& fit);

    QString m_path;
    FormatFrom m_from;
    Lane m_lane;
    PictureAnswer m_answer;
};

// The largest the application draws a picture of its own (an agent's), in
// pixels on its longer side.
inline constexpr int ownPictureLongest = 512;

// The picture file filling `size`, as PictureDecoder::decodeFilling() gives it;
// a null image when the file cannot be read or is refused.
[[nodiscard]] QImage decodeFilling(const QString& path, QSize size);

// A picture already decoded, filling `size` the same way; null for a null one.
[[nodiscard]] QImage filling(const QImage& picture, QSize size);

} // namespace qv
