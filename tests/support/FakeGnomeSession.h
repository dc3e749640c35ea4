#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <systemd/sd-bus.h>

namespace qv::test {

// gnome-session 43's inhibitors on the session bus, served on a connection
// that another fake runs: Inhibit(app_id, toplevel_xid, reason, flags) hands
// out a cookie, Uninhibit takes it back, IsInhibited and GetInhibitors answer
// what is held, and an inhibitor lives no longer than the bus connection of
// whoever asked for it. GNOME's power daemon asks IsInhibited before it
// suspends an idle machine. Each inhibitor is an object of its own with its
// application id, reason and flags, as gnome-session shows them.
class FakeGnomeSession {
public:
    static constexpr const char* name = "org.gnome.SessionManager";

    // Serves on the connection, whose owner takes the name and runs it.
    explicit FakeGnomeSession(sd_bus* bus);
    FakeGnomeSession(const FakeGnomeSession&) = delete;
    FakeGnomeSession& operator=(const FakeGnomeSession&) = delete;
    ~FakeGnomeSession();

    struct Inhibitor {
        std::string appId;
        uint32_t toplevelXid = 0;
        std::string reason;
        uint32_t flags = 0;
        std::string caller; // the unique name of the caller's connection
        uint32_t cookie = 0;
        sd_bus_slot* object = nullptr; // its object on the bus
    };

    // The flags held by all inhibitors together after each change, from
    // the first on: a moment without a hold shows as a value without the flag.
    [[nodiscard]] std::vector<uint32_t> heldAfterEachChange() const;

    // What the handlers do, on the serving thread.
    int inhibit(sd_bus_message* call);
    int uninhibit(sd_bus_message* call);
    int isInhibited(sd_bus_message* call);
    int getInhibitors(sd_bus_message* call);
    void connectionGone(const std::string& uniqueName);

private:
    void noteChange();

    std::map<std::string, Inhibitor> m_inhibitors; // by object path
    uint32_t m_serial = 0;
    mutable std::mutex m_historyMutex;
    std::vector<uint32_t> m_history;
};

} // namespace qv::test
