#include "tests/support/CompressedBody.h"

#include <array>
#include <cstdint>

namespace qv::test {

namespace {

// qCompress puts the length in front of a zlib stream.
constexpr qsizetype lengthPrefix = 4;
// A zlib stream is a two-byte header, the deflate data and an Adler-32.
constexpr qsizetype zlibHeader = 2;
constexpr qsizetype zlibTrailer = 4;

uint32_t crc32(const QByteArray& bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void appendLittleEndian(QByteArray& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray deflated(const QByteArray& bytes)
{
    return qCompress(bytes, 9).mid(lengthPrefix);
}

QByteArray gzipped(const QByteArray& bytes)
{
    const QByteArray zlib = deflated(bytes);
    // Magic, deflate, no flags, no time, maximum compression, Unix.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    out += zlib.mid(zlibHeader, zlib.size() - zlibHeader - zlibTrailer);
    appendLittleEndian(out, crc32(bytes));
    appendLittleEndian(out, static_cast<uint32_t>(bytes.size()));
    return out;
}

} // namespace qv::test
