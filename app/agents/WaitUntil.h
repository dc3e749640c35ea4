#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qv {

// Asks `done` every 2 ms until it holds; false once `bound` has passed
// without. For what the kernel or another process settles within
// milliseconds, and that nothing signals.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace qv
