#pragma once

#include <QImage>
#include <QQuickWindow>

#include <functional>

namespace qv::test {

// Takes pictures of the window until one shows what `shows` looks for, a
// picture every `step` milliseconds, as each costs a frame; whether one did.
// The last picture taken is left in `shot`. What a test checks on a picture
// comes once the scene has drawn it, which on a busy machine may be seconds
// after the items say so.
bool drawsWithin(QQuickWindow& window, const std::function<bool(const QImage&)>& shows, QImage* shot = nullptr,
                 int step = 100, int milliseconds = 15000);

// Waits until the window has drawn a frame begun after this call: whatever
// was changed before is then on screen. False when none came, as for a window
// that is not on screen.
bool drawsANewFrame(QQuickWindow& window, int milliseconds = 10000);

} // namespace qv::test
