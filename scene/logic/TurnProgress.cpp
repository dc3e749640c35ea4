#include "scene/logic/TurnProgress.h"

#include "scene/logic/Format.h"

#include <algorithm>

namespace qv::TurnProgress {

double end(const AgentSession& session, double now)
{
    return session.status == AgentStatus::done ? session.endTime() : now;
}

std::string elapsedText(const AgentSession& session, double now)
{
    return Format::clock(end(session, now) - session.turnStartedAt);
}

Fill fill(const AgentSession& session)
{
    if (!session.todos.empty())
        return Fill::fraction;
    switch (session.status) {
    case AgentStatus::working: return Fill::shimmer;
    case AgentStatus::done: return Fill::full;
    default: return Fill::track;
    }
}

double fraction(const AgentSession& session)
{
    switch (fill(session)) {
    case Fill::fraction: return session.progress().value_or(0);
    case Fill::full: return 1;
    default: return 0;
    }
}

double fillWidth(const AgentSession& session, double w, double h)
{
    const Fill f = fill(session);
    if (f != Fill::fraction && f != Fill::full)
        return 0;
    return std::max(h, w * fraction(session));
}

std::string_view statusLabel(AgentStatus status)
{
    switch (status) {
    case AgentStatus::working: return "live";
    case AgentStatus::waiting: return "waiting";
    case AgentStatus::paused: return "paused";
    case AgentStatus::done: return "done";
    case AgentStatus::idle: return "idle";
    }
    return "idle";
}

} // namespace qv::TurnProgress
