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

// When the turn ends: a finished session's end (endedAt, else updatedAt);
// `now` (seconds since 1970) for every other status.
[[nodiscard]] double endTime(const AgentSession& session, double now);

// The turn's elapsed time as a clock: "4:07", "1:02:33"; "0:00" for a turn
// that starts in the future.
[[nodiscard]] std::string elapsedText(const AgentSession& session, double now);

// "2 of 5" with todos; otherwise the status: "live", "waiting", "paused",
// "done" or "idle".
[[nodiscard]] std::string label(const AgentSession& session);

// What fills the bar's track.
enum class FillKind {
    none,    // the track alone
    bar,     // a capsule `fraction` of the way
    shimmer, // the sweeping band
};

struct Fill {
    FillKind kind = FillKind::none;
    double fraction = 0; // 0 to 1, for a bar

    bool operator==(const Fill&) const = default;
};

// The todos' share when there are todos; else a full bar for a finished
// session, the band for a working one and the track alone otherwise.
[[nodiscard]] Fill fill(const AgentSession& session);

// A bar fill's width in a track `width` by `height`: never narrower than it
// is high, so that 0 % still shows a dot, and never wider than the track.
[[nodiscard]] double fillWidth(double width, double height, double fraction);

} // namespace qv::ProgressRow
