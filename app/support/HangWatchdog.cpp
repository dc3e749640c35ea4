#include "app/support/HangWatchdog.h"

#include <chrono>

namespace qv {

HangWatchdog::HangWatchdog(Scheduler& mainLoop, Timing timing, OnHang onHang)
    : m_timing(timing), m_onHang(std::move(onHang)), m_lastBeatNs(monotonicNs())
{
    m_beat = mainLoop.repeat(m_timing.beatEvery, [this] { beat(); });
    m_thread = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_beat.reset();
}

int64_t HangWatchdog::monotonicNs()
{
    // The steady clock stands still while the machine sleeps, so a night in
    // suspend is no hang.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HangWatchdog::beat()
{
    m_lastBeatNs.store(monotonicNs());
}

// The next look is when the last beat would have aged into a hang; after a
// stall was told, a new one can age no sooner than a whole hang from now.
void HangWatchdog::watch()
{
    const auto hangAfterNs = static_cast<int64_t>(m_timing.hangAfter * 1e9);
    int64_t toldBeat = -1;
    std::unique_lock lock(m_mutex);
    for (;;) {
        const int64_t last = m_lastBeatNs.load();
        const int64_t now = monotonicNs();
        if (last != toldBeat && now - last >= hangAfterNs) {
            toldBeat = last;
            lock.unlock();
            m_onHang(static_cast<double>(now - last) / 1e9);
            lock.lock();
            continue;
        }
        const int64_t lookAt = last == toldBeat ? now + hangAfterNs : last + hangAfterNs;
        if (m_wake.wait_for(lock, std::chrono::nanoseconds(lookAt - now), [this] { return m_stop; }))
            return;
    }
}

} // namespace qv
