#pragma once

#include "core/model/AgentSession.h"
#include "core/model/TokenUsage.h"

#include <cstddef>
#include <optional>
#include <string>

// The scene's default arrangement of the cards: the focused session's lyrics
// panel over its player card, low on the screen, with a one-line footer
// under them; or the empty pill when no session is focused. When the
// password field needs the bottom of the screen the stack moves up, its
// lyrics panel shrinks and the footer goes.
namespace qv::ClassicLayout {

// Base lengths, multiplied by the scene scale s.
inline constexpr double lyricsWidth = 450;
inline constexpr double lyricsHeight = 270;
inline constexpr double raisedLyricsHeight = 225;
inline constexpr double lyricsFontSize = 25;
inline constexpr double lyricsAnchorY = 0.42;
inline constexpr double lyricsBottomPadding = 14;
inline constexpr double footerFontSize = 11.5;
inline constexpr double footerTopPadding = 16;
inline constexpr double footerBottomPadding = 46;
// White at this opacity.
inline constexpr double footerOpacity = 0.5;
// Fractions of the scene's height.
inline constexpr double minimumTopSpace = 0.3;
inline constexpr double raisedTop = 0.25;
inline constexpr double raisedBoxHeight = 0.46;

// What the footer says and whom it says it of.
struct FooterInputs {
    const AgentSession* session = nullptr; // the focused session, if any
    double now = 0;                        // the scene's current second, since 1970
    const std::optional<TokenUsage>* todayUsage = nullptr;
    bool isDemo = false;
    size_t finished = 0;                   // sessions that finished while the user was away
    bool showsClock = false;               // the host asked for a clock
};

// "Live · 1 finished while you were away · $6.42 · 5.2M tokens today",
// "Updated 2m ago"; a demo feed says "Live" under a host that shows a clock
// and "Preview" otherwise; empty without a focused session on a live feed.
[[nodiscard]] std::string footer(const FooterInputs& inputs);

// Where the stack and the footer go in a scene `height` high at scale s.
struct Arrangement {
    double lyricsHeight = 0; // base height of the lyrics panel
    bool showsFooter = true;
    double stackTop = 0;     // the top of the card stack, in points
    double footerTop = 0;    // the top of the footer's text, in points

    bool operator==(const Arrangement&) const = default;
};

// `stackHeight` is the card stack's natural height and `footerHeight` the
// footer text's, both in points. Without the password room the footer sits
// at the bottom and the stack just above it; with it the stack is centred in
// the band from 0.25 to 0.71 of the height and there is no footer.
[[nodiscard]] Arrangement arrange(bool raiseForPassword, double height, double s, double stackHeight,
                                  double footerHeight);

} // namespace qv::ClassicLayout
