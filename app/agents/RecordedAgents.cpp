#include "app/agents/RecordedAgents.h"

#include "app/agents/AgentKind.h"

namespace qv {

namespace {

constexpr std::string_view claude = "Claude";

} // namespace

RecordedAgents recordedAgents(const std::vector<AgentSession>& sessions, const HookAgents& agents,
                              const ProcTable& table)
{
    RecordedAgents found;
    for (const auto& [id, agent] : agents)
        found.named.insert(agent);
    std::map<ProcessKey, const AgentSession*> owners;
    for (const AgentSession& session : sessions) {
        const auto agent = agents.find(session.id);
        if (session.agent != claude || agent == agents.end())
            continue;
        found.recorded.insert(session.id);
        const Proc* proc = findProc(table, agent->second);
        if (!proc) {
            found.ended.insert(session.id);
            continue;
        }
        // A print run ("claude -p") is no agent to pause.
        if (agentKind(proc->args) != claude)
            continue;
        const AgentSession*& owner = owners[agent->second];
        if (!owner || session.updatedAt > owner->updatedAt)
            owner = &session;
    }
    for (const auto& [process, owner] : owners)
        found.tied[owner->id] = process.pid;
    return found;
}

// Ties and records describe one table, in which an id names one process.
void tieRecorded(std::map<std::string, int32_t>& ties, const RecordedAgents& recorded)
{
    std::set<int32_t> given;
    for (const auto& [id, pid] : recorded.tied)
        given.insert(pid);
    std::erase_if(ties, [&](const auto& tie) { return given.contains(tie.second); });
    for (const auto& [id, pid] : recorded.tied)
        ties[id] = pid;
}

} // namespace qv
