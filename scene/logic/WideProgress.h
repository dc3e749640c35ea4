#pragma once

#include "core/model/AgentSession.h"
#include "scene/logic/TurnProgress.h"

#include <string>

namespace qv {

// The player column's progress bar over its label row: the turn's elapsed
// time and, on the trailing side, the todos done or the status.
struct WideProgress {
    AgentSession session;
    double now = 0; // seconds since 1970
    double s = 1;

    // Base lengths, times s.
    static constexpr double barHeight = 7;
    static constexpr double spacing = 7; // between the bar and the label row
    static constexpr double labelSize = 13;
    // Opacities of white.
    static constexpr double trackOpacity = 0.22;
    static constexpr double fillOpacity = 0.9;
    static constexpr double labelOpacity = 0.6;
    // The fill glides to a new share with a spring of this response, in seconds.
    static constexpr double fillResponse = 0.8;

    [[nodiscard]] std::string elapsedText() const { return TurnProgress::elapsedText(session, now); }
    // "3 of 5 done" with todos, else the status label ("live", "paused").
    [[nodiscard]] std::string statusText() const;
    [[nodiscard]] TurnProgress::Fill fill() const { return TurnProgress::fill(session); }
    // The fill's width in a bar `barWidth` wide.
    [[nodiscard]] double fillWidth(double barWidth) const
    {
        return TurnProgress::fillWidth(session, barWidth, barHeight * s);
    }
};

} // namespace qv
