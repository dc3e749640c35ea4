#pragma once

#include <QImage>

#include <string>

namespace qv::test {

// A picture of premultiplied noise: every pixel differs from its neighbours,
// so that a sample taken a shade elsewhere shows. The same seed makes the
// same picture.
QImage noise(QSize size, quint32 seed);

// Where two pictures of one size first differ, and how, or "none".
std::string firstDifference(const QImage& a, const QImage& b);

// How often this thread has given up the processor to wait (for another
// thread, say); unchanged over work that never waits.
long waits();

} // namespace qv::test
