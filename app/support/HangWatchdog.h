#pragma once

#include "core/sys/Scheduler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

// Notices when the main thread has not come back to its event loop for a
// while: a timer on the main loop beats, and a thread of its own looks at the
// last beat. Each stall is told once, from the watchdog's thread, and the
// next stall is told again once the loop has run in between.
// The beat comes each second, on the same wake-up as the application's other
// one-second timers; the thread looks only when a stall could have lasted
// long enough to tell, so neither wakes the machine more than it must.
class HangWatchdog {
public:
    struct Timing {
        double hangAfter = 10;
        double beatEvery = 1;
    };
    // Runs on the watchdog's thread with the seconds since the last beat.
    using OnHang = std::function<void(double stalledFor)>;

    HangWatchdog(Scheduler& mainLoop, Timing timing, OnHang onHang);
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;
    // Stops the thread and waits for it; on the main thread.
    ~HangWatchdog();

private:
    void beat();
    void watch();
    [[nodiscard]] static int64_t monotonicNs();

    Timing m_timing;
    OnHang m_onHang;
    std::atomic<int64_t> m_lastBeatNs;
    std::unique_ptr<Timer> m_beat;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace qv
