#pragma once

#include <QGuiApplication>

namespace qv::test {

// The one application object of the scene's Qt tests, on the offscreen
// platform: no window is shown. Made on first use and never destroyed: at
// exit Qt's own statics may already be gone.
QGuiApplication& application();

} // namespace qv::test
