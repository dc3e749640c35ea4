#include "hook/awake/Followed.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

extern "C" {
#include <sys/pidfd.h>
}

namespace qv {

namespace {

// A pidfd reads as ready once its process has ended, reaped or not.
bool hasExited(const UniqueFd& process)
{
    pollfd watched{process.get(), POLLIN, 0};
    int ready;
    do
        ready = ::poll(&watched, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}

} // namespace

Followed::Followed(const std::vector<ProcessStamp>& stamps)
{
    for (const ProcessStamp& stamp : stamps) {
        // Held first, examined second, and still running third: then the
        // examined process is the held one.
        UniqueFd process(static_cast<int>(::pidfd_open(stamp.pid, 0)));
        if (process && stampOf(stamp.pid) == stamp && !hasExited(process))
            m_processes.push_back(Process{stamp, std::move(process)});
    }
}

std::vector<ProcessStamp> Followed::running() const
{
    std::vector<ProcessStamp> stamps;
    for (const Process& process : m_processes) {
        if (!hasExited(process.handle))
            stamps.push_back(process.stamp);
    }
    return stamps;
}

} // namespace qv
