#include "scene/logic/SessionLines.h"

#include "core/model/WholeNumber.h"
#include "scene/logic/Format.h"

#include <fmt/format.h>

namespace qv {

namespace {

// The verb and the object, each only when there is one; "Working" when
// neither is.
std::string action(const AgentSession& session)
{
    if (session.actionVerb.empty() && session.actionObject.empty())
        return "Working";
    if (session.actionVerb.empty())
        return session.actionObject;
    if (session.actionObject.empty())
        return session.actionVerb;
    return session.actionVerb + " " + session.actionObject;
}

std::string question(const AgentSession& session)
{
    return session.attention.empty() ? std::string(needsApproval) : session.attention;
}

std::string workingLine(const AgentSession& session)
{
    if (session.actionVerb.empty()) {
        if (std::optional<std::string> todo = session.currentTodo())
            return std::move(*todo);
    }
    return action(session);
}

std::string finishedLine(const AgentSession& session, double now)
{
    const double end = session.endTime();
    const std::string ago = Format::ago(truncatedInt64(now - end));
    return fmt::format("Finished {} · took {}", ago == "now" ? "just now" : ago,
                       Format::duration(end - session.turnStartedAt));
}

} // namespace

std::string actionLine(const AgentSession& session, double now)
{
    switch (session.status) {
    case AgentStatus::working: return workingLine(session);
    case AgentStatus::waiting: return question(session);
    case AgentStatus::paused: return "Paused";
    case AgentStatus::done: return finishedLine(session, now);
    case AgentStatus::idle: return "Idle";
    }
    return "Idle";
}

std::string statusLine(const AgentSession& session)
{
    switch (session.status) {
    case AgentStatus::working: return action(session);
    case AgentStatus::waiting: return question(session);
    case AgentStatus::paused: return "Paused";
    case AgentStatus::done: return "Finished";
    case AgentStatus::idle: return "Idle";
    }
    return "Idle";
}

} // namespace qv
