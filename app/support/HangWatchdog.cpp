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

void HangWatchdog::watch()
{
    const auto look = std::chrono::duration<double>(m_timing.lookEvery);
    int64_t toldBeat = -1;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, look, [this] { return m_stop; })) {
        const int64_t last = m_lastBeatNs.load();
        const double stalled = static_cast<double>(monotonicNs() - last) / 1e9;
        if (stalled < m_timing.hangAfter || last == toldBeat)
            continue;
        toldBeat = last;
        lock.unlock();
        m_onHang(stalled);
        lock.lock();
    }
}

} // namespace qv
