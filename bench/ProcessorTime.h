#pragma once

#include <sys/resource.h>

#include <ctime>

namespace qv::bench {

// What the calling thread and its whole process have used so far: processor
// seconds of each, and the times the thread gave up the processor to wait.
struct ProcessorTime {
    double process = 0;
    double thread = 0;
    double waits = 0;

    ProcessorTime operator-(const ProcessorTime& other) const
    {
        return {process - other.process, thread - other.thread, waits - other.waits};
    }
};

inline double secondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline ProcessorTime processorTime()
{
    rusage thread{};
    getrusage(RUSAGE_THREAD, &thread);
    return {secondsOf(CLOCK_PROCESS_CPUTIME_ID), secondsOf(CLOCK_THREAD_CPUTIME_ID),
            static_cast<double>(thread.ru_nvcsw)};
}

} // namespace qv::bench
