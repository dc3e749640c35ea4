#include "core/feed/AgentFeed.h"

#include "core/feed/FeedRules.h"

namespace qv {

void AgentFeed::setPausedIDs(std::set<std::string> ids)
{
    Batch batch(*this);
    assign(m_pausedIDs, std::move(ids), FeedField::pausedIDs);
}

void AgentFeed::setAskingIDs(std::map<std::string, std::string> questions)
{
    Batch batch(*this);
    assign(m_askingIDs, std::move(questions), FeedField::askingIDs);
}

void AgentFeed::setAliveIDs(std::optional<std::set<std::string>> ids)
{
    Batch batch(*this);
    assign(m_aliveIDs, std::move(ids), FeedField::aliveIDs);
}

void AgentFeed::setRunningIDs(std::set<std::string> ids)
{
    Batch batch(*this);
    assign(m_runningIDs, std::move(ids), FeedField::runningIDs);
}

// The list follows at once rather than at the next tick: the first tick after
// start-up comes before any scan, and would show a session whose agent ended
// while the application was not running as working or waiting for a second.
void AgentFeed::setDeadIDs(std::set<std::string> ids)
{
    Batch batch(*this);
    if (ids == m_deadIDs)
        return;
    assign(m_deadIDs, std::move(ids), FeedField::deadIDs);
    std::vector<AgentSession> all;
    all.reserve(m_all.size());
    for (const AgentSession& session : m_all)
        all.push_back(withAgentEnd(session, known()));
    assign(m_all, std::move(all), FeedField::all);
    apply(displayList(m_all));
}

void AgentFeed::setRaiseForPassword(bool raise)
{
    Batch batch(*this);
    assign(m_raiseForPassword, raise, FeedField::raiseForPassword);
}

void AgentFeed::setPublishesControl(bool publishes)
{
    m_publishesControl = publishes;
}

void AgentFeed::setFocusedID(std::optional<std::string> id)
{
    Batch batch(*this);
    assign(m_focusedID, std::move(id), FeedField::focusedID);
}

void AgentFeed::setLastRotate(double at)
{
    Batch batch(*this);
    assign(m_lastRotate, at, FeedField::lastRotate);
}

void AgentFeed::setManualUntil(double until)
{
    Batch batch(*this);
    assign(m_manualUntil, until, FeedField::manualUntil);
}

} // namespace qv
