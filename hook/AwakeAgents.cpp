#include "hook/AwakeAgents.h"

#include <algorithm>

namespace qv {

using json::Json;

bool worksOrWaits(const Json& record)
{
    const auto status = json::stringAt(record, "status");
    return status == "working" || status == "waiting";
}

void noteAgent(Json& sessions, const std::string& sessionId, const std::optional<ProcessStamp>& agent,
               const std::optional<std::string>& transcriptPath)
{
    const auto record = sessions.find(sessionId);
    if (record == sessions.end() || !record->is_object())
        return;
    if (agent)
        (*record)[agentProcessKey] = Json::array({agent->pid, agent->startTime});
    else
        record->erase(agentProcessKey);
    if (transcriptPath)
        (*record)[transcriptPathKey] = *transcriptPath;
}

bool interruptedSinceLastEvent(const Json& record, const InterruptionLookup& interruptedAt)
{
    const auto transcript = json::stringAt(record, transcriptPathKey);
    const auto updatedAt = json::numberAt(record, "updatedAt");
    if (!transcript || !updatedAt)
        return false;
    const auto interrupted = interruptedAt(*transcript);
    return interrupted && *interrupted >= *updatedAt;
}

namespace {

bool stillWanted(const ProcessStamp& agent, const Json& sessions, const InterruptionLookup& interruptedAt)
{
    bool named = false;
    for (const Json& record : sessions) {
        if (!worksOrWaits(record) || agentProcessOf(record) != agent)
            continue;
        if (!interruptedSinceLastEvent(record, interruptedAt))
            return true;
        named = true;
    }
    return !named;
}

} // namespace

bool anyAgentStillWanted(const std::vector<ProcessStamp>& running, const Json& sessions,
                         const InterruptionLookup& interruptedAt)
{
    return std::any_of(running.begin(), running.end(),
                       [&](const ProcessStamp& agent) { return stillWanted(agent, sessions, interruptedAt); });
}

std::vector<ProcessStamp> stillRunning(std::vector<ProcessStamp> stamps,
                                       const std::function<bool(const ProcessStamp&)>& running)
{
    std::sort(stamps.begin(), stamps.end());
    stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
    std::erase_if(stamps, [&](const ProcessStamp& stamp) { return !running(stamp); });
    return stamps;
}

std::vector<ProcessStamp> agentsToFollow(const Json& sessions, const std::function<bool(const ProcessStamp&)>& running)
{
    std::vector<ProcessStamp> agents;
    for (const Json& record : sessions) {
        if (!worksOrWaits(record))
            continue;
        if (const auto agent = agentProcessOf(record))
            agents.push_back(*agent);
    }
    return stillRunning(std::move(agents), running);
}

} // namespace qv
