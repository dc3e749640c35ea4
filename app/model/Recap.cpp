#include "app/model/Recap.h"

#include "core/feed/DemoScript.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr double demoClock = 55;
constexpr double demoFinishedAgo = 600;
constexpr double demoAwayFor = 2820;

} // namespace

Recap returnRecap(double awayFor, std::vector<AgentSession> finished, const std::vector<AgentSession>& present)
{
    Recap recap;
    recap.awayFor = awayFor;
    recap.finished = std::move(finished);
    for (const AgentSession& session : present) {
        if (session.status == AgentStatus::waiting)
            recap.waiting.push_back(session);
        else if (session.status == AgentStatus::working)
            ++recap.working;
    }
    return recap;
}

Recap demoRecap(double now)
{
    std::vector<AgentSession> sessions = DemoScript::sessions(demoClock, 0, now);
    const auto working = std::find_if(sessions.begin(), sessions.end(),
                                      [](const AgentSession& s) { return s.status == AgentStatus::working; });
    if (working != sessions.end()) {
        working->status = AgentStatus::done;
        working->endedAt = now - demoFinishedAgo;
    }
    std::vector<AgentSession> finished;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(finished),
                 [](const AgentSession& s) { return s.status == AgentStatus::done; });
    return returnRecap(demoAwayFor, std::move(finished), sessions);
}

} // namespace qv
