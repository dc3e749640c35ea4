#pragma once

#include "core/model/AgentSession.h"
#include "scene/logic/Rgba.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The focused session as the left column of a music player in the side
// layouts: title and agent line over a status symbol, the wide progress, the
// transport controls and one line of what the agent does.
struct PlayerColumn {
    AgentSession session;
    double now = 0;     // seconds since 1970
    double s = 1;
    int64_t index = 0;  // the focused session's position in the feed's list
    int64_t count = 0;  // the sessions in the feed's list
    bool titleHidden = false; // the scene draws the title behind the subject

    // What stands in the middle of the controls row.
    enum class Centre { toggle, checkmark };

    // The counter's numbers: position of count, 1-based.
    struct Counter {
        int64_t position = 0;
        int64_t count = 0;

        bool operator==(const Counter&) const = default;
    };

    // Base lengths, times s.
    static constexpr double shadowRadius = 8;
    static constexpr double headerSpacing = 12;
    static constexpr double titleStackSpacing = 4;
    static constexpr double agentLineSpacing = 8;
    static constexpr double agentPictureSide = 24;
    static constexpr double agentPictureCornerRadius = 5.5;
    static constexpr double agentLineSize = 21;
    static constexpr double statusSymbolSize = 22;
    static constexpr double statusSymbolBottomPadding = 4;
    static constexpr double progressTopPadding = 22;
    static constexpr double controlsTopPadding = 14;
    static constexpr double actionSymbolSize = 17;
    static constexpr double sideBoxWidth = 40; // the action symbol's and the counter's boxes
    static constexpr double skipSize = 30;
    static constexpr double toggleSize = 42;
    static constexpr double buttonWidth = 64;
    static constexpr double buttonHeight = 56;
    static constexpr double checkmarkSize = 38;
    static constexpr double counterSize = 15;
    static constexpr double actionLineSize = 16;
    static constexpr double actionLineTopPadding = 1;
    // Opacities of white (black for the shadow).
    static constexpr double shadowOpacity = 0.25;
    static constexpr double agentLineOpacity = 0.62;
    static constexpr double workingSymbolOpacity = 0.75;
    static constexpr double actionSymbolOpacity = 0.6;
    static constexpr double buttonOpacity = 0.95;
    static constexpr double counterOpacity = 0.6;
    static constexpr double actionLineOpacity = 0.62;
    // The action line cross-fades to a new text over this many seconds.
    static constexpr double actionLineFade = 0.4;

    static constexpr std::string_view previousSymbol = "backward.fill";
    static constexpr std::string_view nextSymbol = "forward.fill";
    static constexpr std::string_view checkmarkSymbol = "checkmark";

    // The title's opacity: 0 while the scene draws it behind the subject; it
    // keeps its place, so the column does not move.
    [[nodiscard]] double titleOpacity() const { return titleHidden ? 0 : 1; }

    // Agent, project and, when the session's usage gives one, its context
    // share, joined by " · ".
    [[nodiscard]] std::string agentLine() const;

    // The status symbol of the header and its colour: white at 0.75 while
    // working, the status tint otherwise. It pulses while waiting.
    [[nodiscard]] static std::string_view headerSymbol(AgentStatus status);
    [[nodiscard]] Rgba headerSymbolColor() const;
    [[nodiscard]] bool symbolPulses() const { return session.status == AgentStatus::waiting; }

    // Previous and next buttons flank the centre from two sessions on.
    [[nodiscard]] bool showsSkipButtons() const { return count >= 2; }
    [[nodiscard]] Centre centre() const;
    // "pause.fill" while working or waiting, "play.fill" while paused or idle.
    [[nodiscard]] std::string_view toggleSymbol() const;
    // From two sessions on; none leaves the counter's box empty.
    [[nodiscard]] std::optional<Counter> counter() const;

    [[nodiscard]] std::string actionLine() const;
    // The status tint while waiting, white at 0.62 otherwise.
    [[nodiscard]] Rgba actionLineColor() const;
};

} // namespace qv
