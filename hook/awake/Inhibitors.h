#pragma once

#include "core/sys/Files.h"

#include <cstdint>
#include <functional>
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

// gnome-session's inhibit flags: GNOME's power daemon asks it whether the
// session is inhibited for suspend before it suspends an idle machine, and
// the idle flag keeps the session from going idle (screen off, shield).
inline constexpr uint32_t sessionSuspendFlag = 4;
inline constexpr uint32_t sessionIdleFlag = 8;

class Inhibitors;

// A block a desktop service keeps under a cookie, until the cookie is given
// back or the connection that asked for it closes.
struct CookieHold {
    const char* service;
    const char* path;
    const char* interface;
    const char* releaseMethod;
    SlotPtr call;
    std::optional<uint32_t> cookie;
    bool pending = false;
    Inhibitors* owner = nullptr;
};

// What keeps the machine awake while the helper runs. Everything is asked for
// without waiting, so that a slow or missing desktop service never delays the
// helper's exit; without a bus the helper still runs its time, quietly.
class Inhibitors {
public:
    explicit Inhibitors(sd_event* loop) : m_loop(loop) {}
    Inhibitors(const Inhibitors&) = delete;
    Inhibitors& operator=(const Inhibitors&) = delete;
    ~Inhibitors();

    // A logind "idle:sleep" block on the system bus, held as a descriptor.
    // Most desktops heed it; GNOME does not.
    void holdSleep();
    // gnome-session's Inhibit with these flags on the session bus, which is
    // what GNOME heeds (as do the session managers that serve its name).
    void holdSession(uint32_t flags);
    // org.freedesktop.ScreenSaver.Inhibit on the session bus, held as a cookie.
    void holdDisplay();
    // Runs `held` once every block asked for so far has its answer (or at
    // once, when none is awaited): then the machine is held as far as the
    // desktop lets it be.
    void whenHeld(std::function<void()> held);
    // Gives everything back within a bound and closes both buses. Runs
    // before the loop ends, which would otherwise flush them without bound.
    void release();

private:
    bool openSession();
    void noteAnswer();
    void ask(CookieHold& hold, sd_bus_message* request);
    void giveBack(CookieHold& hold, int& replies);
    static int onSleepReply(sd_bus_message* reply, void* self, sd_bus_error* error);
    static int onCookie(sd_bus_message* reply, void* hold, sd_bus_error* error);

    sd_event* m_loop;
    BusPtr m_system;
    BusPtr m_session;
    SlotPtr m_sleepCall;
    bool m_sleepPending = false;
    UniqueFd m_sleepBlock;
    std::function<void()> m_held;
    CookieHold m_sessionHold{"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                             "Uninhibit", {}, {}, false};
    CookieHold m_displayHold{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                             "org.freedesktop.ScreenSaver", "UnInhibit", {}, {}, false};
};

} // namespace qv
