#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

namespace qv {

// What a decode gives: the size the picture declares, the picture at the size
// it was wanted, or why there is none.
struct PictureAnswer {
    // Upright; invalid when its headers could not be read.
    QSize declared;
    // 32 bits a pixel, with alpha when the picture has it; null when refused.
    QImage image;
    // Why there is no picture, as a phrase after its file name ("is too
    // large: …"); empty when there is one, or when only the headers were asked.
    QString refusal;
    // Refused for what it would cost, not for being unreadable.
    bool beyondLimits = false;
    // No verdict on the picture itself: its helper failed, its decode was
    // given up on for want of an answer, or the application is quitting. A
    // later decode may give the picture. Never sent by the helper.
    bool mayDecodeLater = false;

    [[nodiscard]] static PictureAnswer refused(QString why, bool costly = false);
};

// The answer as the picture helper hands it back through a pipe: a header,
// the refusal's text, the picture's colour profile and its rows. Whether all
// of it was written.
bool writeAnswer(int fd, const PictureAnswer& answer);

// Reads an answer from `fd` until `deadline`. Nothing when the bytes are not a
// whole answer, or hold a picture larger than `largest` on either side.
[[nodiscard]] std::optional<PictureAnswer> readAnswer(int fd, QSize largest,
                                                      std::chrono::steady_clock::time_point deadline);

} // namespace qv
