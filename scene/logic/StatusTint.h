#pragma once

#include "core/model/AgentStatus.h"
#include "scene/logic/Rgba.h"

// The colour of each agent status: status symbols, queue rows and the card's
// waiting border.
namespace qv::StatusTint {

inline constexpr Rgba amber{1.0, 0.78, 0.36, 1.0};
inline constexpr Rgba green{0.56, 0.89, 0.72, 1.0};
inline constexpr double pausedOpacity = 0.6;
inline constexpr double idleOpacity = 0.4;

[[nodiscard]] Rgba color(AgentStatus status);

} // namespace qv::StatusTint
