#pragma once

#include <QImage>

#include <string>

namespace qv::test {

// A picture of premultiplied noise: every pixel differs from its neighbours,
// so that a sample taken a shade elsewhere, or a level rounded otherwise,
// shows. The same seed makes the same picture. With `clearOneIn` above 0,
// about one pixel in that many is clear.
[[nodiscard]] QImage noise(QSize size, quint32 seed, int clearOneIn = 0);

// Where two pictures of one size first differ, and their pixels there; "none".
[[nodiscard]] std::string firstDifference(const QImage& a, const QImage& b);

// How often this thread has given up the processor to wait (for another
// thread, say); unchanged over work that never waits.
[[nodiscard]] long waits();

} // namespace qv::test
