#pragma once

#include <string>
#include <string_view>

namespace qv::crash {

// Saves a report in `folder` when the process receives SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE or SIGILL, then lets the signal end the process as it
// would have (or hands it to the handler that was there before). Once per
// process: later calls change nothing. Throws when the writer cannot be
// made (see ReportWriter). Call it from the main thread, which gets a stack
// of its own for the handler, so that even a stack overflow is reported.
void installCrashHandler(const std::string& folder, std::string_view version);

// Readies sampleMainThread(); call it from the main thread.
void prepareMainThreadSampling();

// From another thread: the main thread's backtrace, taken by the main thread
// itself in a signal handler; waits up to `seconds` for it. The number of
// frames put in `frames`: none when the main thread did not answer in time.
int sampleMainThread(void** frames, int capacity, double seconds);

} // namespace qv::crash
