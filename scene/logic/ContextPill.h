#pragma once

#include "core/model/AgentSession.h"

#include <optional>
#include <string>

// The capsule beside the agent's name that says how full the model's context
// window is: "60% context".
namespace qv::ContextPill {

// Base lengths, multiplied by the scene scale s.
inline constexpr double fontSize = 11;
inline constexpr double horizontalPadding = 7;
inline constexpr double verticalPadding = 2.5;
// Opacities of white.
inline constexpr double textOpacity = 0.7;
inline constexpr double fillOpacity = 0.14;

// The pill's text for a session; nothing (and no pill) when the session has
// no usage or its usage gives no context text.
[[nodiscard]] std::optional<std::string> text(const AgentSession& session);

} // namespace qv::ContextPill
