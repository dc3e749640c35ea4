#include "tests/support/HostilePictures.h"

#include "tests/support/PictureFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace qv::test {

namespace {

void putBigEndian(QByteArray& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

void putLittleEndian(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Raw deflate of `count` zeros, ending the stream when `last`. A full flush
// leaves the output on a byte boundary with nothing carried over, so that
// pieces made apart join into one stream.
QByteArray deflatedZeros(qsizetype count, bool last)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("cannot start deflate");
    const QByteArray zeros(count, '\0');
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(count))) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(count);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    if (result != (last ? Z_STREAM_END : Z_OK))
        throw std::runtime_error("cannot deflate");
    return out;
}

// A zlib stream of `count` zeros, made of one deflated megabyte repeated.
QByteArray zlibZeros(uint64_t count)
{
    constexpr qsizetype piece = qsizetype(1) << 20;
    const QByteArray whole = deflatedZeros(piece, false);
    QByteArray out("\x78\xDA", 2);
    for (uint64_t left = count; left > uint64_t(piece); left -= piece)
        out += whole;
    out += deflatedZeros(static_cast<qsizetype>((count - 1) % piece + 1), true);
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    putBigEndian(out, static_cast<uint32_t>(((count % 65521) << 16) | 1));
    return out;
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    png += typed;
    putBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                                  static_cast<uInt>(typed.size()))));
}

// The bytes of a PNG's filtered rows: a filter byte and the pixels of each row,
// pass by pass for an interlaced one.
uint64_t rowBytes(QSize size, int bytesPerPixel, bool interlaced)
{
    struct Pass {
        int x0, y0, dx, dy;
    };
    static constexpr std::array<Pass, 7> adam7{
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    const auto passBytes = [&](const Pass& p) -> uint64_t {
        const int64_t columns = size.width() > p.x0 ? (size.width() - p.x0 + p.dx - 1) / p.dx : 0;
        const int64_t rows = size.height() > p.y0 ? (size.height() - p.y0 + p.dy - 1) / p.dy : 0;
        return columns == 0 ? 0 : uint64_t(rows) * uint64_t(1 + columns * bytesPerPixel);
    };
    if (!interlaced)
        return passBytes({0, 0, 1, 1});
    uint64_t total = 0;
    for (const Pass& p : adam7)
        total += passBytes(p);
    return total;
}

QByteArray withStrayByteAfterStart(QByteArray jpeg)
{
    jpeg.insert(2, '\0');
    return jpeg;
}

// Application segments of the largest size, `count` of them, before the rest.
QByteArray withApplicationSegments(QByteArray jpeg, int count)
{
    QByteArray segment("\xFF\xEF\xFF\xFF", 4);
    segment += QByteArray(0xFFFF - 2, 'a');
    for (int i = 0; i < count; ++i)
        jpeg.insert(2, segment);
    return jpeg;
}

QByteArray losslessWebpOfOnePixel()
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(QColor(10, 20, 30, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100); // lossless
    if (!writer.write(pixel))
        throw std::runtime_error("cannot write a WebP: " + writer.errorString().toStdString());
    // The RIFF header, then its one chunk.
    return bytes.mid(12);
}

} // namespace

QByteArray blankPng(QSize size, int bitsPerChannel, bool interlaced)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBigEndian(header, static_cast<uint32_t>(size.width()));
    putBigEndian(header, static_cast<uint32_t>(size.height()));
    header.append(static_cast<char>(bitsPerChannel));
    header.append('\x06'); // RGBA
    header.append('\0');   // deflate
    header.append('\0');   // adaptive filtering
    header.append(interlaced ? '\x01' : '\0');
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlibZeros(rowBytes(size, 4 * bitsPerChannel / 8, interlaced)));
    appendChunk(png, "IEND", {});
    return png;
}

QByteArray animatedWebpClaiming(QSize canvas)
{
    const QByteArray frame = losslessWebpOfOnePixel();
    QByteArray extended;
    putLittleEndian(extended, 0x10 | 0x02, 4); // alpha, animation
    putLittleEndian(extended, static_cast<uint32_t>(canvas.width() - 1), 3);
    putLittleEndian(extended, static_cast<uint32_t>(canvas.height() - 1), 3);
    QByteArray animation;
    putLittleEndian(animation, 0, 4); // background colour
    putLittleEndian(animation, 0, 2); // loop for ever
    QByteArray animationFrame;
    putLittleEndian(animationFrame, 0, 3); // x / 2
    putLittleEndian(animationFrame, 0, 3); // y / 2
    putLittleEndian(animationFrame, 0, 3); // width - 1
    putLittleEndian(animationFrame, 0, 3); // height - 1
    putLittleEndian(animationFrame, 100, 3); // milliseconds
    animationFrame.append('\0');
    animationFrame += frame;
    QByteArray body("WEBP");
    const auto chunk = [&body](const char* type, const QByteArray& data) {
        body += QByteArray(type, 4);
        putLittleEndian(body, static_cast<uint32_t>(data.size()), 4);
        body += data;
        if (data.size() % 2)
            body.append('\0');
    };
    chunk("VP8X", extended);
    chunk("ANIM", animation);
    chunk("ANMF", animationFrame);
    QByteArray riff("RIFF");
    putLittleEndian(riff, static_cast<uint32_t>(body.size()), 4);
    return riff + body;
}

QByteArray gifClaiming(QSize screen)
{
    QByteArray gif("GIF89a");
    putLittleEndian(gif, static_cast<uint32_t>(screen.width()), 2);
    putLittleEndian(gif, static_cast<uint32_t>(screen.height()), 2);
    gif += QByteArray("\x80\x00\x00", 3);                 // a global table of two colours
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);     // black, white
    gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    gif += QByteArray("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);             // 0.1 s a frame
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);    // one frame, 1 × 1
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);                         // its one pixel
    gif += ';';
    return gif;
}

QByteArray iconHolding(QSize listed, const QByteArray& png)
{
    QByteArray icon;
    putLittleEndian(icon, 0, 2);
    putLittleEndian(icon, 1, 2); // an icon
    putLittleEndian(icon, 1, 2); // of one entry
    icon.append(static_cast<char>(listed.width() & 0xFF));
    icon.append(static_cast<char>(listed.height() & 0xFF));
    icon.append('\0'); // no palette
    icon.append('\0');
    putLittleEndian(icon, 1, 2);  // planes
    putLittleEndian(icon, 32, 2); // bits a pixel
    putLittleEndian(icon, static_cast<uint32_t>(png.size()), 4);
    putLittleEndian(icon, 6 + 16, 4);
    return icon + png;
}

void PrintTo(const HostilePicture& picture, std::ostream* out)
{
    *out << picture.name;
}

std::vector<HostilePicture> hostilePictures()
{
    const QByteArray fullColour = progressiveJpegClaiming({15800, 15800}, false);
    return {
        {"stray-byte-15800.jpg", withStrayByteAfterStart(fullColour)},
        {"late-frame-15800.jpg", withApplicationSegments(fullColour, 68)},
        {"deep-11000.png", blankPng({11000, 11000}, 16)},
        {"interlaced-16000x15600.png", blankPng({16000, 15600}, 8, true)},
        {"canvas-15000.webp", animatedWebpClaiming({15000, 15000})},
        {"screen-15000.gif", gifClaiming({15000, 15000})},
        {"listed-256-holding-8000x7900.ico", iconHolding({256, 256}, blankPng({8000, 7900}))},
        {"listed-16-holding-15000.ico", iconHolding({16, 16}, blankPng({15000, 15000}))},
    };
}

} // namespace qv::test
