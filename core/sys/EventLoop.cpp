#include "core/sys/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace qv {

// Ends its timer or watch when dropped, unless the loop is gone already.
template <typename Base, void (EventLoop::*cancel)(uint64_t)>
class EventLoop::Handle final : public Base {
public:
    Handle(EventLoop& loop, std::weak_ptr<bool> alive, uint64_t id) : m_loop(loop), m_alive(std::move(alive)), m_id(id) {}
    ~Handle() override
    {
        if (!m_alive.expired())
            (m_loop.*cancel)(m_id);
    }

private:
    EventLoop& m_loop;
    std::weak_ptr<bool> m_alive;
    uint64_t m_id;
};

EventLoop::EventLoop() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (!m_wakeFd)
        throwSystemError(errno, "cannot create", "the event loop's wake-up descriptor");
}

EventLoop::~EventLoop() = default;

std::unique_ptr<Timer> EventLoop::repeat(double intervalSeconds, std::function<void()> action)
{
    const auto interval = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(intervalSeconds));
    std::lock_guard lock(m_mutex);
    const uint64_t id = m_nextId++;
    m_timers[id] = TimerEntry{interval, Steady::now() + interval, std::move(action)};
    return std::make_unique<Handle<Timer, &EventLoop::cancelTimer>>(*this, m_alive, id);
}

std::unique_ptr<ReadWatch> EventLoop::watchReadable(int fd, std::function<void()> action)
{
    uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
    }
    m_reads[id] = ReadEntry{fd, std::move(action)};
    return std::make_unique<Handle<ReadWatch, &EventLoop::cancelRead>>(*this, m_alive, id);
}

void EventLoop::cancelTimer(uint64_t id)
{
    std::lock_guard lock(m_mutex);
    m_timers.erase(id);
}

void EventLoop::cancelRead(uint64_t id)
{
    m_reads.erase(id);
}

void EventLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(work));
    }
    wakeUp();
}

void EventLoop::quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    wakeUp();
}

void EventLoop::wakeUp()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd.get(), &one, sizeof one);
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

bool EventLoop::runOnePosted()
{
    std::function<void()> work;
    {
        std::lock_guard lock(m_mutex);
        if (m_posted.empty())
            return false;
        work = std::move(m_posted.front());
        m_posted.pop_front();
    }
    work();
    return true;
}

void EventLoop::runReadable(uint64_t id)
{
    // Looked up again: an earlier action of this round may have ended it.
    const auto found = m_reads.find(id);
    if (found == m_reads.end())
        return;
    const std::function<void()> action = found->second.action;
    action();
}

void EventLoop::wait(Steady::time_point until)
{
    std::vector<pollfd> fds{{m_wakeFd.get(), POLLIN, 0}};
    std::vector<uint64_t> ids;
    for (const auto& [id, read] : m_reads) {
        fds.push_back({read.fd, POLLIN, 0});
        ids.push_back(id);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Steady::now());
    const int timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60'000));
    if (::poll(fds.data(), fds.size(), timeout) <= 0)
        return; // a time-out, or a signal: the caller looks at the clock again
    if (fds[0].revents) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = ::read(m_wakeFd.get(), &count, sizeof count);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP))
            runReadable(ids[i - 1]);
    }
}

void EventLoop::runFor(double seconds)
{
    const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        runDueTimers();
        {
            std::lock_guard lock(m_mutex);
            if (m_quit) {
                m_quit = false;
                return;
            }
        }
        if (runOnePosted())
            continue;
        const auto now = Steady::now();
        if (now >= end)
            return;
        auto wakeAt = end;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [id, timer] : m_timers)
                wakeAt = std::min(wakeAt, timer.due);
        }
        wait(wakeAt);
    }
}

} // namespace qv
