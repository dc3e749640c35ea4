#pragma once

#include <chrono>
#include <cstdint>
#include <systemd/sd-bus.h>

namespace qv {

using BusDeadline = std::chrono::steady_clock::time_point;

// Microseconds from now to the deadline; 0 once it has passed.
[[nodiscard]] inline uint64_t microsecondsLeft(BusDeadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<uint64_t>(left.count()) : 0;
}

// Runs a connection until done() holds; false when the deadline or a broken
// connection comes first. Connecting, authenticating and the bus's greeting
// happen in here too, within the same deadline: sd-bus's own blocking calls
// first wait for all that with a timeout of their own (90 s to authenticate),
// which a bus that accepts and never answers would run out in full. The
// process and wait calls are passed in because the hook looks them up at run
// time while the helper links them.
template <typename Process, typename Wait, typename Done>
bool runBusUntil(sd_bus* bus, Process process, Wait wait, Done done, BusDeadline deadline)
{
    while (!done()) {
        const int processed = process(bus, nullptr);
        if (processed < 0)
            return false;
        if (processed > 0)
            continue;
        const uint64_t left = microsecondsLeft(deadline);
        if (left == 0 || wait(bus, left) < 0)
            return false;
    }
    return true;
}

} // namespace qv
