#include "tests/support/WaylandCompositor.h"

#include "core/sys/Files.h"

#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>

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

// weston's socket file comes when it binds the socket, a moment before it
// listens on it: a client connecting in between is refused, and Qt then ends
// the program. A connection taken is the sign that clients are.
bool takesConnections(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe && ::connect(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

} // namespace

WaylandCompositor::WaylandCompositor(const std::string& screen, int scale)
    : m_server(xScreenFor(screen, scale)),
      m_weston("/usr/bin/weston", westonArguments(screen, scale, m_socket),
               {"PATH=/usr/bin:/bin", "DISPLAY=" + m_server.display(), "XDG_RUNTIME_DIR=" + m_runtime.path()})
{
    if (!waitFor([&] { return takesConnections(m_runtime / m_socket); }, startBound))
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
