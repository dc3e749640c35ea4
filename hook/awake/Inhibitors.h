#pragma once

#include "core/sys/Files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

namespace qv {

struct BusDeleter {
    void operator()(sd_bus* bus) const;
};
struct EventDeleter {
    void operator()(sd_event* event) const;
};
struct SlotDeleter {
    void operator()(sd_bus_slot* slot) const;
};
using BusPtr = std::unique_ptr<sd_bus, BusDeleter>;
using EventPtr = std::unique_ptr<sd_event, EventDeleter>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotDeleter>;

// What keeps the machine awake while the helper runs. Both are asked for
// without waiting, so that a slow or missing desktop service never delays the
// helper's exit; without a bus the helper still runs its time, quietly.
class Inhibitors {
public:
    explicit Inhibitors(sd_event* loop) : m_loop(loop) {}
    Inhibitors(const Inhibitors&) = delete;
    Inhibitors& operator=(const Inhibitors&) = delete;
    ~Inhibitors();

    // A logind "idle:sleep" block on the system bus, held as a descriptor.
    void holdSleep();
    // org.freedesktop.ScreenSaver.Inhibit on the session bus, held as a cookie.
    void holdDisplay();
    // Gives both back. Runs before the loop ends: the buses close with it.
    void release();

private:
    static int onSleepReply(sd_bus_message* reply, void* self, sd_bus_error* error);
    static int onDisplayReply(sd_bus_message* reply, void* self, sd_bus_error* error);
    void awaitDisplayReply();

    sd_event* m_loop;
    BusPtr m_system;
    BusPtr m_session;
    SlotPtr m_sleepCall;
    SlotPtr m_displayCall;
    UniqueFd m_sleepBlock;
    std::optional<uint32_t> m_displayCookie;
    bool m_displayPending = false;
};

} // namespace qv
