#pragma once

#include "core/sys/Scheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qv::test {

// Timers that fire only when the test says so.
class ManualScheduler final : public Scheduler {
public:
    [[nodiscard]] std::unique_ptr<Timer> repeat(double intervalSeconds, std::function<void()> action) override;

    // Runs every live timer once.
    void fire();
    [[nodiscard]] size_t liveTimers() const { return m_timers->size(); }
    // The intervals the live timers were made with, oldest timer first.
    [[nodiscard]] std::vector<double> liveIntervals() const;

    struct Entry {
        double interval = 0;
        std::function<void()> action;
    };
    using Entries = std::map<int, Entry>;

private:
    std::shared_ptr<Entries> m_timers = std::make_shared<Entries>();
    int m_next = 0;
};

} // namespace qv::test
