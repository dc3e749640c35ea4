#include "app/agents/SessionProcesses.h"

#include "app/agents/AgentKind.h"

#include <algorithm>
#include <set>
#include <utility>

namespace qv {

namespace {

struct Candidate {
    int32_t pid = 0;
    std::string_view kind;
};

using Result = std::map<std::string, int32_t>;

// The session of one agent in one directory: the only live one, else the
// most recently updated; none when several are live.
const AgentSession* pick(const std::vector<AgentSession>& sessions, std::string_view kind, const std::string& cwd,
                         const Result& result)
{
    std::vector<const AgentSession*> matches;
    for (const AgentSession& session : sessions)
        if (session.agent == kind && session.cwd == cwd && !result.contains(session.id))
            matches.push_back(&session);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const AgentSession* a, const AgentSession* b) { return a->updatedAt > b->updatedAt; });
    const auto live = std::count_if(matches.begin(), matches.end(),
                                    [](const AgentSession* session) { return isLive(session->status); });
    if (live == 1)
        return *std::find_if(matches.begin(), matches.end(),
                             [](const AgentSession* session) { return isLive(session->status); });
    if (live > 1 || matches.empty())
        return nullptr;
    return matches.front();
}

// Agent processes that are not children of an agent of their own kind,
// entered by session id when they carry one; the others are returned, but
// for the claimed ones.
std::vector<Candidate> placeByIds(const ProcTable& table, const std::set<ProcessKey>& claimed, Result& result)
{
    std::map<int32_t, std::optional<std::string_view>> kinds;
    for (const Proc& proc : table)
        kinds.emplace(proc.pid, agentKind(proc.args));
    std::vector<Candidate> candidates;
    for (const Proc& proc : table) {
        const auto kind = kinds[proc.pid];
        if (!kind)
            continue;
        if (const auto parent = kinds.find(proc.ppid); parent != kinds.end() && parent->second == kind)
            continue;
        if (auto id = sessionIdIn(proc.args))
            result[std::move(*id)] = proc.pid;
        else if (!claimed.contains(keyOf(proc)))
            candidates.push_back({proc.pid, *kind});
    }
    return candidates;
}

} // namespace

std::map<std::string, int32_t> matchSessions(const std::vector<AgentSession>& sessions, const ProcTable& table,
                                             const WorkingDirectoryOf& workingDirectory,
                                             const std::set<ProcessKey>& claimed)
{
    Result result;
    std::map<std::pair<std::string_view, std::string>, std::vector<int32_t>> groups;
    for (const Candidate& candidate : placeByIds(table, claimed, result))
        if (auto cwd = workingDirectory(candidate.pid))
            groups[{candidate.kind, std::move(*cwd)}].push_back(candidate.pid);
    for (const auto& [key, pids] : groups) {
        // Two processes of one agent in one directory cannot be told apart.
        if (pids.size() > 1 || key.second.empty())
            continue;
        if (const AgentSession* session = pick(sessions, key.first, key.second, result))
            result[session->id] = pids.front();
    }
    return result;
}

} // namespace qv
