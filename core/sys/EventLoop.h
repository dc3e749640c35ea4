#pragma once

#include "core/sys/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace qv {

// A small main loop for programs without a toolkit (the command-line tools and
// benchmarks): timers and posted work run on the thread that calls run().
class EventLoop final : public Scheduler, public MainQueue {
public:
    EventLoop();
    ~EventLoop() override;

    [[nodiscard]] std::unique_ptr<Timer> repeat(double intervalSeconds, std::function<void()> action) override;
    void post(std::function<void()> work) override;

    // Runs until quit() or until the time is up.
    void runFor(double seconds);
    void quit();

private:
    using Steady = std::chrono::steady_clock;
    struct TimerEntry {
        Steady::duration interval;
        Steady::time_point due;
        std::function<void()> action;
    };
    class Handle;

    void cancel(uint64_t id);
    bool runDueTimers();

    // Shared with timer handles, so that a handle outliving the loop is harmless.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_posted;
    std::map<uint64_t, TimerEntry> m_timers;
    uint64_t m_nextTimer = 1;
    bool m_quit = false;
};

} // namespace qv
