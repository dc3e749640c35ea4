#include "app/agents/PauseRequests.h"

#include "app/agents/AgentKind.h"
#include "app/agents/ProcessTree.h"

#include <unordered_map>

namespace qv {

void PauseRequests::resume(ProcessKey root, const ProcTable& table)
{
    m_asked[root] = false;
    prune(table);
}

void PauseRequests::prune(const ProcTable& table)
{
    std::erase_if(m_asked, [&](const auto& asked) {
        const bool gone = !findProc(table, asked.first);
        return gone || (!asked.second && !hasPausedAncestor(asked.first, table));
    });
}

void PauseRequests::forget(ProcessKey root)
{
    m_asked.erase(root);
}

bool PauseRequests::isPaused(ProcessKey root) const
{
    const auto asked = m_asked.find(root);
    return asked != m_asked.end() && asked->second;
}

std::vector<ProcessKey> PauseRequests::pausedRoots() const
{
    std::vector<ProcessKey> roots;
    for (const auto& [root, paused] : m_asked)
        if (paused)
            roots.push_back(root);
    return roots;
}

std::vector<int32_t> PauseRequests::reach(int32_t root, const ProcTable& table) const
{
    return processTree(root, table,
                       [this](const Proc& proc) { return m_asked.contains(keyOf(proc)) || isCodexServer(proc.args); });
}

bool PauseRequests::hasPausedAncestor(ProcessKey root, const ProcTable& table) const
{
    std::unordered_map<int32_t, const Proc*> byId;
    for (const Proc& proc : table)
        byId.emplace(proc.pid, &proc);
    auto at = byId.find(root.pid);
    if (at == byId.end() || at->second->startTime != root.startTime)
        return false;
    // Parent links of one table end at the first process; the bound guards
    // against a table that says otherwise.
    for (size_t step = 0; step < table.size(); ++step) {
        at = byId.find(at->second->ppid);
        if (at == byId.end())
            return false;
        if (isPaused(keyOf(*at->second)))
            return true;
    }
    return false;
}

} // namespace qv
