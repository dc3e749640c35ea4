#pragma once

namespace qv {

// Long work that the user did not wait for (the wallpaper's cut-out and
// layered movie) yields to everything else: the calling thread gets a nice
// value of at least `backgroundNice` and the idle I/O class, so that it runs
// and reads only when nothing else wants the processor or the disc. Threads
// it starts afterwards inherit both. A thread's priority cannot be raised
// again without privilege, so only threads that serve such work call this.
inline constexpr int backgroundNice = 10;
void enterBackgroundPriority();

// The calling thread's nice value and whether its I/O class is idle.
struct ThreadPriority {
    int nice = 0;
    bool idleInputOutput = false;
};
[[nodiscard]] ThreadPriority callingThreadPriority();

} // namespace qv
