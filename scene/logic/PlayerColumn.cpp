#include "scene/logic/PlayerColumn.h"

#include "scene/logic/SessionLines.h"
#include "scene/logic/StatusTint.h"

namespace qv {

std::string PlayerColumn::agentLine() const
{
    std::string line = session.agent + " · " + session.project;
    if (session.usage) {
        if (std::optional<std::string> context = session.usage->contextText())
            line += " · " + *context;
    }
    return line;
}

std::string_view PlayerColumn::headerSymbol(AgentStatus status)
{
    switch (status) {
    case AgentStatus::working: return "waveform";
    case AgentStatus::waiting: return "hand.raised.fill";
    case AgentStatus::paused: return "pause.circle";
    case AgentStatus::done: return "checkmark.circle.fill";
    case AgentStatus::idle: return "moon";
    }
    return "moon";
}

Rgba PlayerColumn::headerSymbolColor() const
{
    if (session.status == AgentStatus::working)
        return Rgba::white(workingSymbolOpacity);
    return StatusTint::color(session.status);
}

PlayerColumn::Centre PlayerColumn::centre() const
{
    return session.status == AgentStatus::done ? Centre::checkmark : Centre::toggle;
}

std::string_view PlayerColumn::toggleSymbol() const
{
    const bool running = session.status == AgentStatus::working || session.status == AgentStatus::waiting;
    return running ? "pause.fill" : "play.fill";
}

std::optional<PlayerColumn::Counter> PlayerColumn::counter() const
{
    if (count < 2)
        return std::nullopt;
    return Counter{index + 1, count};
}

std::string PlayerColumn::actionLine() const
{
    return qv::actionLine(session, now);
}

Rgba PlayerColumn::actionLineColor() const
{
    if (session.status == AgentStatus::waiting)
        return StatusTint::color(session.status);
    return Rgba::white(actionLineOpacity);
}

} // namespace qv
