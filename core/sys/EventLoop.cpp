#include "core/sys/EventLoop.h"

namespace qv {

class EventLoop::Handle final : public Timer {
public:
    Handle(EventLoop& loop, std::weak_ptr<bool> alive, uint64_t id) : m_loop(loop), m_alive(std::move(alive)), m_id(id) {}
    ~Handle() override
    {
        if (!m_alive.expired())
            m_loop.cancel(m_id);
    }

private:
    EventLoop& m_loop;
    std::weak_ptr<bool> m_alive;
    uint64_t m_id;
};

EventLoop::EventLoop() = default;
EventLoop::~EventLoop() = default;

std::unique_ptr<Timer> EventLoop::repeat(double intervalSeconds, std::function<void()> action)
{
    const auto interval = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(intervalSeconds));
    std::lock_guard lock(m_mutex);
    const uint64_t id = m_nextTimer++;
    m_timers[id] = TimerEntry{interval, Steady::now() + interval, std::move(action)};
    return std::make_unique<Handle>(*this, m_alive, id);
}

void EventLoop::cancel(uint64_t id)
{
    std::lock_guard lock(m_mutex);
    m_timers.erase(id);
}

void EventLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void EventLoop::quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
}

bool EventLoop::runDueTimers()
{
    // Timers may cancel themselves or others while they run, so each is looked
    // up afresh under the lock and run outside it.
    bool ran = false;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(m_mutex);
            const auto now = Steady::now();
            for (auto& [id, timer] : m_timers) {
                if (timer.due <= now) {
                    timer.due = now + timer.interval;
                    action = timer.action;
                    break;
                }
            }
        }
        if (!action)
            return ran;
        action();
        ran = true;
    }
}

void EventLoop::runFor(double seconds)
{
    const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        runDueTimers();
        std::unique_lock lock(m_mutex);
        if (m_quit) {
            m_quit = false;
            return;
        }
        if (!m_posted.empty()) {
            auto work = std::move(m_posted.front());
            m_posted.pop_front();
            lock.unlock();
            work();
            continue;
        }
        const auto now = Steady::now();
        if (now >= end)
            return;
        auto wakeAt = end;
        for (const auto& [id, timer] : m_timers)
            wakeAt = std::min(wakeAt, timer.due);
        m_wake.wait_until(lock, wakeAt);
    }
}

} // namespace qv
