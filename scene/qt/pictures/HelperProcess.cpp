#include "scene/qt/pictures/HelperProcess.h"

#include "core/sys/SpawnSettings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

// This glibc's header lacks the C linkage block.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace qv {

namespace {

void prepare(SpawnSettings& settings, int input, int output)
{
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    const bool prepared =
        posix_spawn_file_actions_adddup2(&settings.files, input, STDIN_FILENO) == 0 &&
        posix_spawn_file_actions_adddup2(&settings.files, output, STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_addopen(&settings.files, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&settings.files, STDERR_FILENO + 1) == 0 &&
        posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
        posix_spawnattr_setsigmask(&settings.attributes, &none) == 0 &&
        posix_spawnattr_setsigdefault(&settings.attributes, &all) == 0;
    if (!prepared)
        throw std::system_error(ENOMEM, std::generic_category(), "cannot be prepared");
}

int waitStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

bool signalProcess(int handle, int signal)
{
    int result;
    do {
        result = ::pidfd_send_signal(handle, signal, nullptr, 0);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

HelperProcess HelperProcess::start(const std::string& program, std::vector<std::string> arguments, int input,
                                   int output)
{
    SpawnSettings settings;
    prepare(settings, input, output);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn, not spawnp: a program's name is never looked up in PATH.
    if (const int error = ::posix_spawn(&pid, program.c_str(), &settings.files, &settings.attributes, argv.data(),
                                        environ))
        throw std::system_error(error, std::generic_category());
    // Nothing reaps it before this: the number is still the helper's.
    UniqueFd handle(static_cast<int>(::pidfd_open(pid, 0)));
    if (!handle) {
        const int error = errno;
        ::kill(pid, SIGKILL);
        (void)waitStatus(pid);
        throw std::system_error(error, std::generic_category(), "cannot be watched");
    }
    return HelperProcess(pid, std::move(handle));
}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : m_pid(other.m_pid), m_handle(std::move(other.m_handle)), m_reaped(std::exchange(other.m_reaped, true))
{
}

HelperProcess::~HelperProcess()
{
    if (m_reaped)
        return;
    kill();
    (void)reap();
}

bool HelperProcess::endsBy(std::chrono::steady_clock::time_point deadline) const
{
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ended{m_handle.get(), POLLIN, 0};
        const int ready = ::poll(&ended, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        if (left.count() <= 0)
            return false;
    }
}

void HelperProcess::kill() const
{
    (void)signalProcess(m_handle.get(), SIGKILL);
}

int HelperProcess::reap()
{
    m_reaped = true;
    return waitStatus(m_pid);
}

} // namespace qv
