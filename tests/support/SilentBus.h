#pragma once

#include "core/sys/Files.h"
#include "tests/support/TempDir.h"

#include <string>
#include <thread>

namespace qv::test {

// A session bus that takes connections and never says a word: the bus of a
// desktop that hangs.
class SilentBus {
public:
    SilentBus(); // throws when it cannot listen
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;
    ~SilentBus();

    // For DBUS_SESSION_BUS_ADDRESS.
    [[nodiscard]] std::string address() const { return "unix:path=" + (m_dir / "bus"); }

private:
    // Holds every connection open, reading nothing, until stopped.
    void acceptAll();

    TempDir m_dir;
    UniqueFd m_listener;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace qv::test
