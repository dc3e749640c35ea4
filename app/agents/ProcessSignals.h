#pragma once

#include <cstdint>
#include <memory>

namespace qv {

// One process held so that a signal reaches it and never a later process that
// was given its id.
class HeldProcess {
public:
    virtual ~HeldProcess() = default;
    // Whether the held process still runs (or waits to be reaped).
    [[nodiscard]] virtual bool alive() = 0;
    // Whether the signal was delivered.
    virtual bool send(int signal) = 0;
};

// How processes are held and signalled: pidfds on Linux, a record in tests.
class ProcessSignals {
public:
    virtual ~ProcessSignals() = default;
    // Nothing when no process has the id or it cannot be held.
    [[nodiscard]] virtual std::unique_ptr<HeldProcess> hold(int32_t pid) = 0;
};

[[nodiscard]] std::unique_ptr<ProcessSignals> pidfdSignals();

} // namespace qv
