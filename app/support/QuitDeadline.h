#pragma once

#include <chrono>

namespace qv {

// Once the event loop has ended, the teardown waits for the application's
// background threads, and some of their work cannot be stopped midway: a
// picture being decoded, a frame being masked. A quitting application must
// not linger for it, so past `deadline` the process ends with `exitCode`
// wherever its teardown stands. Every file of ours is written whole or not
// at all, so nothing is lost by it.
void endProcessWithin(std::chrono::milliseconds deadline, int exitCode);

} // namespace qv
