#pragma once

#include "tests/support/FakeGnomeSession.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <systemd/sd-bus.h>
#include <thread>
#include <vector>

namespace qv::test {

// Whose screen saver the fake serves, as each desktop does:
// - kde: org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver and
//   /ScreenSaver answers everything; SetActive answers whether it started;
// - gnome: GNOME Shell's shield (org.gnome.Shell.ScreenShield) and the
//   screen-saver service in front of it (org.gnome.ScreenSaver) answer
//   GetActive and SetActive; the settings daemon owns
//   org.freedesktop.ScreenSaver for Inhibit and UnInhibit only and answers
//   GetActive and SetActive with org.freedesktop.DBus.Error.NotSupported;
//   gnome-session (FakeGnomeSession) keeps inhibitors;
// - gnomeShellAlone: the same, but the screen-saver service has quit, as it
//   does whenever GNOME Shell restarts; a test may make it activatable with
//   qv-fake-screensaver, which forwards to the shield;
// - cinnamon: org.cinnamon.ScreenSaver, and the same inhibit-only proxy;
// - mate: org.mate.ScreenSaver alone;
// - none: no screen saver at all.
enum class Desktop { kde, gnome, gnomeShellAlone, cinnamon, mate, none };

// The desktop services keep-awake and the application talk to, served from a
// thread of the test: the screen saver, GNOME's session manager and logind's
// Inhibit (tests point the helper's system bus at the same daemon).
class FakeDesktopBus {
public:
    // address: the bus to serve on; empty for the session bus of the
    // environment.
    explicit FakeDesktopBus(Desktop desktop = Desktop::kde, const std::string& address = {});
    FakeDesktopBus(const FakeDesktopBus&) = delete;
    FakeDesktopBus& operator=(const FakeDesktopBus&) = delete;
    ~FakeDesktopBus();

    void setScreenSaverActive(bool active) { m_active = active; }
    [[nodiscard]] bool screenSaverActive() const { return m_active; }

    struct Seen {
        std::vector<std::string> sleepBlocks;     // the "what" of every logind Inhibit
        std::vector<uint32_t> displayCookies;     // cookies handed out by Inhibit
        std::vector<uint32_t> displayReleases;    // cookies given back by UnInhibit
        int getActiveCalls = 0;                   // answered by the screen saver
        std::vector<std::string> asked;           // "<name> <path> <method>" of every GetActive and SetActive
        std::vector<std::string> started;         // "<name> <path>" of every SetActive(true) that started it
        // <name> is the one the caller used: GNOME's service calls the Shell's.
    };
    [[nodiscard]] Seen seen() const;

    // Whether every holder of the newest logind block has let it go.
    [[nodiscard]] bool sleepBlockReleased() const;

    // FakeGnomeSession::heldAfterEachChange; empty on the desktops without it.
    [[nodiscard]] std::vector<uint32_t> gnomeSessionHistory() const;

    // One object the fake serves, and whether it answers for the screen saver.
    struct Served {
        FakeDesktopBus* desktop;
        std::string interface;
        std::string path;
        bool answers;
    };

    // What the service handlers note, on the serving thread.
    void noteAsked(sd_bus_message* call, const char* method);
    bool answerGetActive();
    void noteStarted(sd_bus_message* call);
    uint32_t noteDisplayBlock();
    void noteDisplayRelease(uint32_t cookie);
    void noteSleepBlock(const std::string& what, int readEnd);

private:
    void serveScreenSaver(const std::string& interface, const std::string& path, bool answers,
                          const sd_bus_vtable* table);
    void serve();

    sd_bus* m_bus = nullptr;
    std::optional<FakeGnomeSession> m_gnomeSession;
    std::deque<Served> m_served; // stable addresses for the handlers
    std::vector<std::string> m_names;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Seen m_seen;
    int m_sleepReadEnd = -1;
    uint32_t m_nextCookie = 1;
    std::thread m_thread;
};

} // namespace qv::test
