#include "core/feed/AgentFeed.h"

#include <algorithm>

namespace qv {

void AgentFeed::beginAway(double at)
{
    if (m_awaySince)
        return; // a period in progress keeps its start
    Batch batch(*this);
    assign(m_awaySince, std::optional(at), FeedField::awaySince);
    emptyFinished();
}

void AgentFeed::emptyFinished()
{
    if (!m_finished.empty()) {
        m_finished.clear();
        changed(FeedField::finished);
    }
}

std::vector<AgentSession> AgentFeed::endAway()
{
    Batch batch(*this);
    std::vector<AgentSession> list;
    for (const auto& [id, session] : m_finished)
        list.push_back(session);
    std::stable_sort(list.begin(), list.end(),
                     [](const AgentSession& a, const AgentSession& b) { return a.endTime() > b.endTime(); });
    assign(m_awaySince, std::optional<double>{}, FeedField::awaySince);
    emptyFinished();
    tick();
    return list;
}

} // namespace qv
