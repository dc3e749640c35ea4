#pragma once

#include <QByteArray>

namespace qv::test {

// The bytes as a server sends them under "Content-Encoding: deflate" (a zlib
// stream) and "Content-Encoding: gzip". A few megabytes of zeros make a bomb
// of a few kilobytes.
[[nodiscard]] QByteArray deflated(const QByteArray& bytes);
[[nodiscard]] QByteArray gzipped(const QByteArray& bytes);

} // namespace qv::test
