#pragma once

#include "core/model/AgentSession.h"

#include <string>
#include <string_view>

// The one-line status texts of a session.
namespace qv {

// What a waiting session shows when its agent asked nothing in words.
inline constexpr std::string_view needsApproval = "Needs your approval";

// The player column's and the card's line: a working session's current todo
// when its agent names no action, else its action ("Working" without one);
// a waiting session's question; "Paused"; "Idle"; and for a finished one its
// age and how long the turn took, "Finished 5m ago · took 1h 5m" ("just
// now" under 10 s). `now` in seconds since 1970.
[[nodiscard]] std::string actionLine(const AgentSession& session, double now);

// The queue rows' short status: like actionLine but never the current todo,
// and a finished session reads "Finished" whatever its end.
[[nodiscard]] std::string statusLine(const AgentSession& session);

} // namespace qv
