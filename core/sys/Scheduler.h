#pragma once

#include <functional>
#include <memory>

namespace qv {

// A repeating timer; destroying the handle cancels it.
class Timer {
public:
    virtual ~Timer() = default;
};

// Runs timers on the main thread. The application backs it with its event
// loop; tests drive it by hand.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual std::unique_ptr<Timer> repeat(double intervalSeconds, std::function<void()> action) = 0;
};

// Hands work from any thread to the main thread.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void post(std::function<void()> work) = 0;
};

} // namespace qv
