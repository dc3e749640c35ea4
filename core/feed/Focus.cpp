#include "core/feed/AgentFeed.h"

#include <algorithm>
#include <unordered_map>

namespace qv {

namespace {

// A session that starts to wait, or one the user picks, keeps the focus this long.
constexpr double focusHold = 120;

} // namespace

void AgentFeed::apply(std::vector<AgentSession> list)
{
    const double at = now();
    std::unordered_map<std::string, AgentStatus> previous;
    for (const AgentSession& session : m_sessions)
        previous.emplace(session.id, session.status);

    assign(m_sessions, std::move(list), FeedField::sessions);

    for (const AgentSession& session : m_sessions) {
        const auto before = previous.find(session.id);
        if (session.status == AgentStatus::waiting && before != previous.end() && before->second != AgentStatus::waiting) {
            holdFocus(session.id, at);
            return;
        }
    }

    const bool focusShown = m_focusedID && std::any_of(m_sessions.begin(), m_sessions.end(), [&](const AgentSession& s) {
                                return s.id == *m_focusedID;
                            });
    if (!focusShown) {
        assign(m_focusedID, m_sessions.empty() ? std::nullopt : std::optional(m_sessions.front().id), FeedField::focusedID);
        assign(m_lastRotate, at, FeedField::lastRotate);
        publish();
    }

    if (m_sessions.size() < 2)
        return;
    const auto current = focused();
    if (m_controlFollow || at <= m_manualUntil || at - m_lastRotate <= m_rotateEvery ||
        (current && current->status == AgentStatus::waiting))
        return;
    const auto position = static_cast<size_t>(focusedIndex());
    assign(m_focusedID, std::optional(m_sessions[(position + 1) % m_sessions.size()].id), FeedField::focusedID);
    assign(m_lastRotate, at, FeedField::lastRotate);
    publish();
}

void AgentFeed::holdFocus(const std::string& id, double at)
{
    assign(m_focusedID, std::optional(id), FeedField::focusedID);
    assign(m_lastRotate, at, FeedField::lastRotate);
    assign(m_manualUntil, at + focusHold, FeedField::manualUntil);
    publish();
}

std::optional<AgentSession> AgentFeed::focused() const
{
    if (m_sessions.empty())
        return std::nullopt;
    if (m_focusedID) {
        for (const AgentSession& session : m_sessions) {
            if (session.id == *m_focusedID)
                return session;
        }
    }
    return m_sessions.front();
}

int64_t AgentFeed::focusedIndex() const
{
    const auto current = focused();
    if (!current)
        return 0;
    for (size_t i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions[i].id == current->id)
            return static_cast<int64_t>(i);
    }
    return 0;
}

void AgentFeed::step(int64_t delta)
{
    if (m_sessions.size() < 2)
        return;
    Batch batch(*this);
    const auto n = static_cast<int64_t>(m_sessions.size());
    // The remainder is taken non-negative, so a delta larger than the list
    // (in either direction) still lands inside it.
    const int64_t position = ((focusedIndex() + delta) % n + n) % n;
    holdFocus(m_sessions[static_cast<size_t>(position)].id, now());
}

void AgentFeed::focus(const std::string& id)
{
    Batch batch(*this);
    holdFocus(id, now());
}

} // namespace qv
