#include "core/sys/BackgroundPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv {

namespace {

// From linux/ioprio.h, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassShift = 13;
constexpr int ioprioClassIdle = 3;

pid_t callingThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

} // namespace

// On Linux a nice value and an I/O class belong to a thread, not to the whole
// process, when they are set for the thread's own id.
void enterBackgroundPriority()
{
    const pid_t thread = callingThread();
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    // Failures leave the work at the priority it had: slower for the
    // desktop, never wrong.
    if (errno == 0 && nice < backgroundNice)
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), backgroundNice);
    (void)::syscall(SYS_ioprio_set, ioprioWhoProcess, thread, ioprioClassIdle << ioprioClassShift);
}

ThreadPriority callingThreadPriority()
{
    const pid_t thread = callingThread();
    ThreadPriority priority;
    priority.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    const long io = ::syscall(SYS_ioprio_get, ioprioWhoProcess, thread);
    priority.idleInputOutput = io >= 0 && (io >> ioprioClassShift) == ioprioClassIdle;
    return priority;
}

} // namespace qv
