#pragma once

#include "tests/support/TestApplication.h"

namespace qv::test {

// The X server of the window tests, 1512 × 982 like a laptop's screen.
[[nodiscard]] const XServer& windowTestServer();

// The one application object of the window tests, on that server, with the
// scene's fonts; made on first use, before anything else of Qt's.
QGuiApplication& windowTestApplication();

} // namespace qv::test
