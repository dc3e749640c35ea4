#pragma once

#include "core/model/AgentStatus.h"
#include "scene/logic/Rgba.h"

namespace qv {

// The recap card's colours: black in a dark desktop, white in a light one.
// On black the symbols take the scene's own status colours; on white, deeper
// shades of the same hues, which the light ones would be too faint against.
struct RecapPalette {
    Rgba background;
    Rgba primary;   // titles
    Rgba secondary; // the away time, the rows' second lines, the count lines
    Rgba hairline;  // the card's edge, which sets it off from what lies beneath
    Rgba separator; // over the count of working agents
    Rgba waiting;
    Rgba finished;

    bool operator==(const RecapPalette&) const = default;

    // The symbol colour of a row; waiting and done are the statuses on the card.
    [[nodiscard]] Rgba tint(AgentStatus status) const { return status == AgentStatus::waiting ? waiting : finished; }
};

[[nodiscard]] RecapPalette recapPalette(bool dark);

} // namespace qv
