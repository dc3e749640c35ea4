#include "scene/logic/StatusTint.h"

namespace qv::StatusTint {

Rgba color(AgentStatus status)
{
    switch (status) {
    case AgentStatus::working:
        return Rgba::white();
    case AgentStatus::waiting:
        return amber;
    case AgentStatus::paused:
        return Rgba::white(pausedOpacity);
    case AgentStatus::done:
        return green;
    case AgentStatus::idle:
        return Rgba::white(idleOpacity);
    }
    return Rgba::white(idleOpacity);
}

} // namespace qv::StatusTint
