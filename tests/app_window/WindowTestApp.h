#pragma once

#include "tests/support/XServer.h"

#include <QGuiApplication>

#include <functional>

namespace qv::test {

// The X server of the window tests, 1512 × 982 like a laptop's screen.
[[nodiscard]] const XServer& windowTestServer();

// The one application object of the window tests, on that server, with the
// scene's fonts; made on first use, before anything else of Qt's.
QGuiApplication& windowTestApplication();

// Runs the event loop until `done` holds or the time is up; whether it holds.
bool runUntil(const std::function<bool()>& done, int milliseconds = 5000);

} // namespace qv::test
