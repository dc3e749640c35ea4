#pragma once

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace qv::test {

// A session bus of a test's own (dbus-daemon), so that nothing a test starts
// reaches the user's session. It activates no services: every name on it is
// owned by a process the test started.
class PrivateBus {
public:
    PrivateBus(); // throws when the daemon does not come up
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus();

    // For DBUS_SESSION_BUS_ADDRESS.
    [[nodiscard]] const std::string& address() const { return m_address; }

private:
    TempDir m_folder; // its configuration and socket
    std::optional<ChildProcess> m_daemon;
    std::string m_address;
};

} // namespace qv::test
