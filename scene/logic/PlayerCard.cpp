#include "scene/logic/PlayerCard.h"

#include "core/model/WholeNumber.h"
#include "scene/logic/Format.h"
#include "scene/logic/StatusTint.h"

#include <fmt/format.h>

namespace qv::PlayerCard {

namespace {

constexpr const char* approvalFallback = "Needs your approval";
constexpr double clearShadowOpacity = 0.35;
constexpr double glassShadowOpacity = 0.18;

std::string workingLine(const AgentSession& session)
{
    if (session.actionVerb.empty()) {
        if (auto todo = session.currentTodo())
            return std::move(*todo);
    }
    std::string line = session.actionVerb;
    if (!session.actionObject.empty())
        line += (line.empty() ? "" : " ") + session.actionObject;
    return line.empty() ? "Working" : line;
}

// "Finished 3m ago · took 42s"; "just now" in place of "now".
std::string finishedLine(const AgentSession& session, double now)
{
    const double end = session.endTime();
    std::string ago = Format::ago(truncatedInt64(now - end));
    if (ago == "now")
        ago = "just now";
    return fmt::format("Finished {} \u00b7 took {}", ago, Format::duration(end - session.turnStartedAt));
}

} // namespace

std::string actionLine(const AgentSession& session, double now)
{
    switch (session.status) {
    case AgentStatus::working: return workingLine(session);
    case AgentStatus::waiting: return session.attention.empty() ? approvalFallback : session.attention;
    case AgentStatus::paused: return "Paused";
    case AgentStatus::done: return finishedLine(session, now);
    case AgentStatus::idle: return "Idle";
    }
    return "Idle";
}

Rgba actionLineColor(const AgentSession& session)
{
    if (session.status == AgentStatus::waiting)
        return StatusTint::color(session.status);
    return Rgba::white(actionOpacity);
}

double contentShadowOpacity(GlassLevel glass)
{
    return glass == GlassLevel::clear ? clearShadowOpacity : glassShadowOpacity;
}

Controls controls(const AgentSession& session, int64_t index, int64_t count)
{
    Controls row;
    row.streamOpacity = session.stream.empty() ? streamEmptyOpacity : streamShownOpacity;
    if (count > 1) {
        row.previous = Control{previousSymbol, stepButtonSize, true};
        row.next = Control{nextSymbol, stepButtonSize, true};
        row.counter = fmt::format("{}/{}", index + 1, count);
    }
    switch (session.status) {
    case AgentStatus::done:
        row.checkmark = true;
        break;
    case AgentStatus::working:
    case AgentStatus::waiting:
        row.toggle = Control{pauseSymbol, toggleButtonSize, true};
        break;
    case AgentStatus::paused:
    case AgentStatus::idle:
        row.toggle = Control{playSymbol, toggleButtonSize, true};
        break;
    }
    return row;
}

} // namespace qv::PlayerCard
