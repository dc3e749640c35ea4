#pragma once

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <string>

namespace qv::test {

// A Wayland compositor of a test's own: weston and its desktop shell, drawn
// in a window of an X server of the test's own. That server's keyboard and
// pointer give weston a seat, so that it activates windows and moves the
// keyboard focus between them as a desktop does; a compositor without a seat
// activates nothing. The socket lives in a runtime folder of its own, and
// weston never blanks or locks its screen.
class WaylandCompositor {
public:
    // Throws when the compositor does not come up. The screen is "WxH", in
    // the compositor's units, each `scale` pixels wide.
    explicit WaylandCompositor(const std::string& screen = "1280x800", int scale = 1);
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;
    ~WaylandCompositor();

    // For XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    [[nodiscard]] const std::string& runtimeFolder() const { return m_runtime.path(); }
    [[nodiscard]] const std::string& socket() const { return m_socket; }
    // The X display weston draws its output on: what it shows is read there,
    // and input made there reaches weston's seat.
    [[nodiscard]] const std::string& xDisplay() const { return m_server.display(); }
    // The environment of another Wayland client of this compositor.
    [[nodiscard]] std::vector<std::string> clientEnvironment() const;

private:
    XServer m_server;
    TempDir m_runtime;
    std::string m_socket = "wayland-quorvalent-test";
    ChildProcess m_weston;
};

} // namespace qv::test
