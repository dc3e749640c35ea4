#pragma once

#include "core/sys/Files.h"
#include "core/sys/Scheduler.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace qv {

// A small main loop for programs without a toolkit (the command-line tools and
// benchmarks): timers, descriptor watches and posted work run on the thread
// that calls run().
class EventLoop final : public Scheduler, public MainQueue, public ReadinessSource {
public:
    EventLoop();
    ~EventLoop() override;

    [[nodiscard]] std::unique_ptr<Timer> repeat(double intervalSeconds, std::function<void()> action) override;
    [[nodiscard]] std::unique_ptr<ReadWatch> watchReadable(int fd, std::function<void()> action) override;
    // Safe from any thread.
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
    struct ReadEntry {
        int fd;
        std::function<void()> action;
    };
    template <typename Base, void (EventLoop::*cancel)(uint64_t)>
    class Handle;

    void cancelTimer(uint64_t id);
    void cancelRead(uint64_t id);
    bool runDueTimers();
    bool runOnePosted();
    void wait(Steady::time_point until);
    void runReadable(uint64_t id);
    void wakeUp();

    // Shared with the handles, so that a handle outliving the loop is harmless.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    UniqueFd m_wakeFd; // an eventfd: post() and quit() from other threads end a wait
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_posted;
    std::map<uint64_t, TimerEntry> m_timers;
    std::map<uint64_t, ReadEntry> m_reads; // main thread only
    uint64_t m_nextId = 1;
    bool m_quit = false;
};

} // namespace qv
