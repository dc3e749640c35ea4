#pragma once

#include "core/sys/Scheduler.h"

#include <functional>
#include <map>
#include <memory>

namespace qv::test {

// Timers that fire only when the test says so.
class ManualScheduler final : public Scheduler {
public:
    [[nodiscard]] std::unique_ptr<Timer> repeat(double intervalSeconds, std::function<void()> action) override;

    // Runs every live timer once.
    void fire();
    [[nodiscard]] size_t liveTimers() const { return m_timers->size(); }

private:
    std::shared_ptr<std::map<int, std::function<void()>>> m_timers = std::make_shared<std::map<int, std::function<void()>>>();
    int m_next = 0;
};

} // namespace qv::test
