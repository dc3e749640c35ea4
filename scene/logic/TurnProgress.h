#pragma once

#include "core/model/AgentSession.h"

#include <string>
#include <string_view>

// How far a session's current turn has come: what the progress bars and
// their labels show.
namespace qv::TurnProgress {

// When the turn ends: a finished session's end time (endedAt, else
// updatedAt); `now` for every other status. Seconds since 1970.
[[nodiscard]] double end(const AgentSession& session, double now);

// "4:07", "1:02:33": the turn's length up to its end; a start in the future
// reads 0:00.
[[nodiscard]] std::string elapsedText(const AgentSession& session, double now);

// What fills the bar over its track.
enum class Fill {
    track,    // nothing: waiting, paused and idle sessions without todos
    fraction, // the todos' share (fraction())
    shimmer,  // the moving band: working, no todos
    full,     // finished without todos
};

[[nodiscard]] Fill fill(const AgentSession& session);

// The share of the bar that the fill covers: the completed todos' share,
// 1 for a full bar, 0 for the track or the shimmer.
[[nodiscard]] double fraction(const AgentSession& session);

// The fill's width in a bar w wide and h high: never narrower than the bar
// is high, so no progress still shows a round dot. 0 when nothing fills.
[[nodiscard]] double fillWidth(const AgentSession& session, double w, double h);

// "live", "waiting", "paused", "done", "idle": the label of a session
// without todos.
[[nodiscard]] std::string_view statusLabel(AgentStatus status);

} // namespace qv::TurnProgress
