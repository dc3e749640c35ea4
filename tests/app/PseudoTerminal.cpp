#include "tests/app/PseudoTerminal.h"

#include "tests/app/RealProcesses.h"
#include "tests/support/Processes.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace qv::test {

PseudoTerminal::PseudoTerminal(const std::string& program, const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    const std::string terminal = ::ptsname(m_master);
    // A new session first; its leader then opens the terminal as fd 0, which
    // makes it the controlling terminal and the leader its foreground group.
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t files;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, terminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&files, 0, 1);
    posix_spawn_file_actions_adddup2(&files, 0, 2);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = environment;
    const int rc = ::posix_spawn(&m_leader, program.c_str(), &files, &attributes, argumentPointers(arguments).data(),
                                 argumentPointers(variables).data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        throw std::runtime_error("cannot start " + program);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_leader > 0) {
        killTree(m_leader);
        ::waitpid(m_leader, nullptr, 0);
    }
    if (m_master >= 0)
        ::close(m_master);
}

pid_t PseudoTerminal::foreground() const
{
    return ::tcgetpgrp(m_master);
}

bool PseudoTerminal::isRaw() const
{
    termios modes{};
    return ::tcgetattr(m_master, &modes) == 0 && !(modes.c_lflag & ICANON) && !(modes.c_lflag & ECHO);
}

void PseudoTerminal::type(std::string_view keys) const
{
    while (!keys.empty()) {
        const ssize_t n = ::write(m_master, keys.data(), keys.size());
        if (n <= 0)
            throw std::runtime_error("cannot type on the terminal");
        keys.remove_prefix(static_cast<size_t>(n));
    }
}

bool PseudoTerminal::readUntil(const std::function<bool(const std::string&)>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition(m_output)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{m_master, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 50))) == 1) {
            char chunk[4096];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0)
                m_output.append(chunk, static_cast<size_t>(n));
        }
    }
    return true;
}

} // namespace qv::test
