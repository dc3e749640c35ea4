#pragma once

#include "core/model/AgentSession.h"

#include <string>

// The line under a card's title: the elapsed time of the current turn, a
// progress bar and a label.
namespace qv::ProgressRow {

// Base lengths, multiplied by the scene scale s.
inline constexpr double spacing = 12;
inline constexpr double fontSize = 11.5;
inline constexpr double sideMinimumWidth = 40; // the time's and the label's frames
inline constexpr double barHeight = 5;
// Opacities of white.
inline constexpr double textOpacity = 0.6;
inline constexpr double trackOpacity = 0.2;
inline constexpr double fillOpacity = 0.92;
// The fill glides to a new progress with this spring.
inline constexpr double fillSpringResponse = 0.8;
inline constexpr double fillSpringDamping = 1.0;

// The time, the bar's fill and the status labels are the turn's progress
// (TurnProgress), as the side layouts' wide bar shows it.

// "2 of 5" with todos; otherwise the status: "live", "waiting", "paused",
// "done" or "idle".
[[nodiscard]] std::string label(const AgentSession& session);

} // namespace qv::ProgressRow
