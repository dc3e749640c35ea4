#include "app/model/Recap.h"

#include "core/feed/DemoScript.h"

#include <algorithm>

namespace qv {

namespace {

constexpr double demoClock = 55;
constexpr double demoFinishedAgo = 600;
constexpr double demoAwayFor = 2820;

} // namespace

Recap demoRecap(double now)
{
    std::vector<AgentSession> sessions = DemoScript::sessions(demoClock, 0, now);
    const auto working = std::find_if(sessions.begin(), sessions.end(),
                                      [](const AgentSession& s) { return s.status == AgentStatus::working; });
    if (working != sessions.end()) {
        working->status = AgentStatus::done;
        working->endedAt = now - demoFinishedAgo;
    }
    Recap recap;
    recap.awayFor = demoAwayFor;
    for (const AgentSession& session : sessions) {
        if (session.status == AgentStatus::done)
            recap.finished.push_back(session);
        else if (session.status == AgentStatus::waiting)
            recap.waiting.push_back(session);
        else if (session.status == AgentStatus::working)
            ++recap.working;
    }
    return recap;
}

} // namespace qv
