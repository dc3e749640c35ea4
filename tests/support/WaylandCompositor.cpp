#include "tests/support/WaylandCompositor.h"

#include "core/sys/Files.h"

#include <stdexcept>

namespace qv::test {

namespace {

constexpr double startBound = 20;
constexpr double stopBound = 5;

// weston's output is a window on the X screen, `scale` X pixels to one of
// its own, which leaves room around it.
std::string xScreenFor(const std::string& screen, int scale)
{
    const size_t cross = screen.find('x');
    return std::to_string(std::stoi(screen.substr(0, cross)) * scale + 64) + "x" +
           std::to_string(std::stoi(screen.substr(cross + 1)) * scale + 64) + "x24";
}

std::vector<std::string> westonArguments(const std::string& screen, int scale, const std::string& socket)
{
    const size_t cross = screen.find('x');
    return {"--backend=x11-backend.so", "--use-pixman", "--no-config", "--idle-time=0",
            "--socket=" + socket, "--width=" + screen.substr(0, cross), "--height=" + screen.substr(cross + 1),
            "--scale=" + std::to_string(scale)};
}

} // namespace

WaylandCompositor::WaylandCompositor(const std::string& screen, int scale)
    : m_server(xScreenFor(screen, scale)),
      m_weston("/usr/bin/weston", westonArguments(screen, scale, m_socket),
               {"PATH=/usr/bin:/bin", "DISPLAY=" + m_server.display(), "XDG_RUNTIME_DIR=" + m_runtime.path()})
{
    // The socket comes once the shell is loaded and clients are taken.
    if (!waitFor([&] { return pathExists(m_runtime / m_socket); }, startBound))
        throw std::runtime_error("weston did not start: " + m_weston.output());
}

WaylandCompositor::~WaylandCompositor()
{
    int status = 0;
    (void)m_weston.terminate(stopBound, status);
}

std::vector<std::string> WaylandCompositor::clientEnvironment() const
{
    return {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + m_runtime.path(), "WAYLAND_DISPLAY=" + m_socket};
}

} // namespace qv::test
