#include "core/feed/AgentFeed.h"

#include "core/feed/DemoScript.h"

namespace qv {

namespace {

// A pack that opens with an away period shows a recap of this much time.
constexpr double demoAwaySpan = 10800;

} // namespace

void AgentFeed::setDemoPack(int64_t index)
{
    Batch batch(*this);
    m_demoPack = 0; // there is one pack, so every index selects it
    assign(m_focusedID, std::optional<std::string>{}, FeedField::focusedID);
    assign(m_pausedIDs, std::set<std::string>{}, FeedField::pausedIDs);
    assign(m_manualUntil, distantPast, FeedField::manualUntil);

    const DemoScript::Pack& chosen = DemoScript::pack(index);
    if (chosen.away) {
        assign(m_awaySince, std::optional<double>{}, FeedField::awaySince);
        beginAway(now() - demoAwaySpan);
    } else if (m_awaySince) {
        assign(m_awaySince, std::optional<double>{}, FeedField::awaySince);
        emptyFinished();
    }
    if (m_timer)
        tick();
}

} // namespace qv
