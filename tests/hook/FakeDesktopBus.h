#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <systemd/sd-bus.h>
#include <thread>
#include <vector>

namespace qv::test {

// The desktop services keep-awake talks to, served on the session bus from a
// thread of the test: org.freedesktop.ScreenSaver and logind's Inhibit (tests
// point the helper's system bus at the same daemon).
class FakeDesktopBus {
public:
    FakeDesktopBus();
    FakeDesktopBus(const FakeDesktopBus&) = delete;
    FakeDesktopBus& operator=(const FakeDesktopBus&) = delete;
    ~FakeDesktopBus();

    void setScreenSaverActive(bool active) { m_active = active; }

    struct Seen {
        std::vector<std::string> sleepBlocks;     // the "what" of every logind Inhibit
        std::vector<uint32_t> displayCookies;     // cookies handed out by Inhibit
        std::vector<uint32_t> displayReleases;    // cookies given back by UnInhibit
        int getActiveCalls = 0;
    };
    [[nodiscard]] Seen seen() const;

    // Whether every holder of the newest logind block has let it go.
    [[nodiscard]] bool sleepBlockReleased() const;

    // What the service handlers note, on the serving thread.
    bool answerGetActive();
    uint32_t noteDisplayBlock();
    void noteDisplayRelease(uint32_t cookie);
    void noteSleepBlock(const std::string& what, int readEnd);

private:
    void serve();

    sd_bus* m_bus = nullptr;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Seen m_seen;
    int m_sleepReadEnd = -1;
    uint32_t m_nextCookie = 1;
    std::thread m_thread;
};

} // namespace qv::test
