#include "tests/support/SilentBus.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace qv::test {

SilentBus::SilentBus() : m_listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_dir / "bus";
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (!m_listener || ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener.get(), 16) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a silent bus at " + path);
    m_thread = std::thread([this] { acceptAll(); });
}

SilentBus::~SilentBus()
{
    ::close(m_stop[1]);
    m_thread.join();
    ::close(m_stop[0]);
}

void SilentBus::acceptAll()
{
    std::vector<UniqueFd> held;
    for (;;) {
        pollfd events[] = {{m_listener.get(), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(events, 2, -1) < 0 && errno != EINTR)
            return;
        if (events[1].revents != 0)
            return;
        if (events[0].revents & POLLIN)
            held.emplace_back(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }
}

} // namespace qv::test
