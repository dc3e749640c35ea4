#include "app/agents/SessionRoots.h"

#include <algorithm>
#include <limits>

namespace qv {

std::vector<AgentSession> SessionRoots::tieable(const std::vector<AgentSession>& sessions, const ProcTable& table,
                                                std::optional<double> now)
{
    forgetAllBut(sessions);
    for (auto root = m_roots.begin(); root != m_roots.end();) {
        if (findProc(table, root->second)) {
            ++root;
            continue;
        }
        m_deadSince[root->first] = now.value_or(std::numeric_limits<double>::infinity());
        root = m_roots.erase(root);
    }
    std::vector<AgentSession> alive;
    for (const AgentSession& session : sessions) {
        const auto dead = m_deadSince.find(session.id);
        if (dead != m_deadSince.end() && session.updatedAt > dead->second)
            m_deadSince.erase(dead);
        else if (dead != m_deadSince.end())
            continue;
        alive.push_back(session);
    }
    return alive;
}

void SessionRoots::remember(const std::map<std::string, int32_t>& tied, const ProcTable& table)
{
    for (const auto& [id, pid] : tied) {
        if (const Proc* proc = findProc(table, pid)) {
            m_roots[id] = keyOf(*proc);
            m_deadSince.erase(id);
        }
    }
}

std::set<std::string> SessionRoots::dead() const
{
    std::set<std::string> ids;
    for (const auto& entry : m_deadSince)
        ids.insert(entry.first);
    return ids;
}

void SessionRoots::forgetAllBut(const std::vector<AgentSession>& sessions)
{
    std::set<std::string> listed;
    for (const AgentSession& session : sessions)
        listed.insert(session.id);
    std::erase_if(m_roots, [&](const auto& root) { return !listed.contains(root.first); });
    std::erase_if(m_deadSince, [&](const auto& dead) { return !listed.contains(dead.first); });
}

} // namespace qv
