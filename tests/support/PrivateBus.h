#pragma once

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace qv::test {

// A session bus of a test's own (dbus-daemon), so that nothing a test starts
// reaches the user's session. It activates only the services described in
// servicesFolder (none without one): every other name on it is owned by a
// process the test started.
class PrivateBus {
public:
    // Throws when the daemon does not come up.
    explicit PrivateBus(const std::string& servicesFolder = {});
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

// The configuration of such a bus listening in socketFolder, for
// dbus-daemon or dbus-run-session.
[[nodiscard]] std::string privateBusConfiguration(const std::string& socketFolder,
                                                  const std::string& servicesFolder = {});

// A D-Bus service file that lets the bus start `command` for `name`.
[[nodiscard]] std::string serviceFile(const std::string& name, const std::string& command);

} // namespace qv::test
