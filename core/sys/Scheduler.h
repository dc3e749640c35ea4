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

// A watch on a descriptor; destroying the handle ends it.
class ReadWatch {
public:
    virtual ~ReadWatch() = default;
};

// Runs an action on the main thread whenever a descriptor has something to
// read, for as long as the handle lives. The action must read what is there,
// or it is called again at once.
class ReadinessSource {
public:
    virtual ~ReadinessSource() = default;
    [[nodiscard]] virtual std::unique_ptr<ReadWatch> watchReadable(int fd, std::function<void()> action) = 0;
};

// Hands work from any thread to the main thread.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void post(std::function<void()> work) = 0;
};

} // namespace qv
