#include "scene/logic/PlayerCard.h"

#include "scene/logic/StatusTint.h"

#include <fmt/format.h>

namespace qv::PlayerCard {

namespace {

constexpr double clearShadowOpacity = 0.35;
constexpr double glassShadowOpacity = 0.18;

} // namespace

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
