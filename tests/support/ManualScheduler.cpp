#include "tests/support/ManualScheduler.h"

#include <vector>

namespace qv::test {

namespace {

class Handle final : public Timer {
public:
    Handle(std::weak_ptr<ManualScheduler::Entries> timers, int id) : m_timers(std::move(timers)), m_id(id) {}
    ~Handle() override
    {
        if (auto timers = m_timers.lock())
            timers->erase(m_id);
    }

private:
    std::weak_ptr<ManualScheduler::Entries> m_timers;
    int m_id;
};

} // namespace

std::unique_ptr<Timer> ManualScheduler::repeat(double intervalSeconds, std::function<void()> action)
{
    const int id = m_next++;
    (*m_timers)[id] = {intervalSeconds, std::move(action)};
    return std::make_unique<Handle>(m_timers, id);
}

void ManualScheduler::fire()
{
    std::vector<int> ids;
    for (const auto& [id, entry] : *m_timers)
        ids.push_back(id);
    for (int id : ids) {
        const auto it = m_timers->find(id);
        if (it != m_timers->end()) {
            auto action = it->second.action;
            action();
        }
    }
}

std::vector<double> ManualScheduler::liveIntervals() const
{
    std::vector<double> intervals;
    for (const auto& [id, entry] : *m_timers)
        intervals.push_back(entry.interval);
    return intervals;
}

} // namespace qv::test
