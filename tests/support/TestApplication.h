#pragma once

#include "tests/support/QtWait.h"
#include "tests/support/WaylandCompositor.h"
#include "tests/support/XServer.h"

#include <QGuiApplication>

#include <functional>

namespace qv::test {

// The one application object of a test program, on the given X server, with
// Qt Quick's renderer by name (the software one unless told) and the scene's
// fonts; made on first use, before anything else of Qt's, and never
// destroyed: at exit Qt's own statics may already be gone.
QGuiApplication& testApplication(const XServer& server, const char* name, const char* backend = "software");
// The same as a client of a Wayland compositor.
QGuiApplication& testApplication(const WaylandCompositor& compositor, const char* name,
                                 const char* backend = "software");


} // namespace qv::test
