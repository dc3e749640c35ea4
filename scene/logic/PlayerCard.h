#pragma once

#include "core/model/AgentSession.h"
#include "core/store/BackgroundFile.h"
#include "scene/logic/Rgba.h"

#include <cstdint>
#include <optional>
#include <string>

// The focused session's card in the classic layout, shaped like a music
// player's: agent and context, title, action line, progress row and the
// transport controls.
namespace qv::PlayerCard {

// Base lengths, multiplied by the scene scale s.
inline constexpr double width = 450;
inline constexpr double cornerRadius = 32;
inline constexpr double horizontalMargin = 26;
inline constexpr double topMargin = 24;
inline constexpr double bottomMargin = 20;
inline constexpr double agentRowSpacing = 9;
inline constexpr double agentIconSize = 26;
inline constexpr double agentIconRadius = 6;
inline constexpr double agentFontSize = 25;
inline constexpr double titleFontSize = 19;
inline constexpr double titleTopSpacing = 3;
inline constexpr double actionFontSize = 13;
inline constexpr double actionTopSpacing = 7;
inline constexpr double progressTopSpacing = 20;
inline constexpr double controlsTopSpacing = 18;
inline constexpr double controlsHeight = 40;
inline constexpr double streamIndicatorSize = 15;
inline constexpr double sideBoxWidth = 34;      // the stream indicator's and the counter's boxes
inline constexpr double buttonWidth = 44;
inline constexpr double buttonHeight = 40;
inline constexpr double stepButtonSize = 22;
inline constexpr double toggleButtonSize = 30;
inline constexpr double checkmarkSize = 26;
inline constexpr double counterFontSize = 12.5;
inline constexpr double contentShadowRadius = 6;
// Opacities of white.
inline constexpr double titleOpacity = 0.72;
inline constexpr double actionOpacity = 0.55;
inline constexpr double streamShownOpacity = 0.8;
inline constexpr double streamEmptyOpacity = 0.35;
inline constexpr double enabledButtonOpacity = 0.95;
inline constexpr double disabledButtonOpacity = 0.3;
inline constexpr double counterOpacity = 0.7;
// The action line fades in a new text over this long (another session's
// header comes in with SceneMotion::cardChange).
inline constexpr double actionFadeSeconds = 0.4;

// The symbols of the card, by the scene's symbol names.
inline constexpr const char* streamSymbol = "quote.bubble";
inline constexpr const char* previousSymbol = "backward.fill";
inline constexpr const char* nextSymbol = "forward.fill";
inline constexpr const char* pauseSymbol = "pause.fill";
inline constexpr const char* playSymbol = "play.fill";
inline constexpr const char* checkmarkSymbol = "checkmark";

// The action line itself is the session's (actionLine, shared with the side
// layouts). Its colour: the status tint while waiting, white at 55 % otherwise.
[[nodiscard]] Rgba actionLineColor(const AgentSession& session);

// The card content's shadow: black at 35 % on clear glass, 18 % on the others.
[[nodiscard]] double contentShadowOpacity(GlassLevel glass);

// One transport button: its symbol, base size and whether it can be pressed.
struct Control {
    std::string symbol;
    double size = 0;
    bool enabled = true;

    bool operator==(const Control&) const = default;

    // The symbol's opacity of white.
    [[nodiscard]] double opacity() const { return enabled ? enabledButtonOpacity : disabledButtonOpacity; }
};

// The transport row, left to right.
struct Controls {
    double streamOpacity = streamEmptyOpacity; // the stream indicator
    std::optional<Control> previous;           // only with more than one session
    std::optional<Control> toggle;             // pause or play; absent for a finished session
    bool checkmark = false;                    // the finished session's check mark in the toggle's place
    std::optional<Control> next;
    std::string counter;                       // "2/5"; empty with one session

    bool operator==(const Controls&) const = default;
};

// `index` is the session's place in the feed's list (from 0), `count` the
// list's length.
[[nodiscard]] Controls controls(const AgentSession& session, int64_t index, int64_t count);

} // namespace qv::PlayerCard
