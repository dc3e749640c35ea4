#pragma once

#include <QByteArray>
#include <QSize>

#include <ostream>
#include <vector>

namespace qv::test {

// Pictures of a few bytes to a few megabytes whose decode, as Qt's decoders
// go, takes far more than their headers let on: each was once enough to take
// the application past a gigabyte or to keep it decoding for minutes.
struct HostilePicture {
    const char* name;      // a file name: the extension is what a reader goes by
    QByteArray bytes;
};

// By its name: its bytes are no reading for a test's report.
void PrintTo(const HostilePicture& picture, std::ostream* out);

// Every one of them, made afresh (a second or two: the PNGs stand for a
// gigabyte of pixels each).
[[nodiscard]] std::vector<HostilePicture> hostilePictures();

// A PNG of `size` whose every pixel is transparent black, 8 or 16 bits a
// channel (RGBA), interlaced or not. Its zeros compress a thousand to one, so
// a gigabyte of pixels is a megabyte of file.
[[nodiscard]] QByteArray blankPng(QSize size, int bitsPerChannel = 8, bool interlaced = false);

// An animated WebP of one 1×1 frame whose canvas says `canvas`.
[[nodiscard]] QByteArray animatedWebpClaiming(QSize canvas);

// A GIF whose logical screen says `screen`, holding one 1×1 frame.
[[nodiscard]] QByteArray gifClaiming(QSize screen);

// An icon of one entry whose directory lists it as `listed` (256 is written
// as 0, as the format does), holding `png`.
[[nodiscard]] QByteArray iconHolding(QSize listed, const QByteArray& png);

} // namespace qv::test
