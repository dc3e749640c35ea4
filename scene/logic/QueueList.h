#pragma once

#include "core/model/AgentSession.h"
#include "scene/logic/Artwork.h"
#include "scene/logic/Rgba.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AgentFeed;

// One row of the queue: a session that comes later in the rotation (with its
// cover and status symbol), or one of the focused session's recent steps.
struct QueueRow {
    std::string id; // the session's id, or the step's
    std::optional<Artwork> art;
    std::string title;
    std::string subtitle;
    std::optional<AgentStatus> status; // colours the subtitle; step rows have none
    std::optional<std::string> trailingSymbol;
    std::optional<Rgba> trailingColor;
    bool divider = false;                // a hairline above every row but the first
    double dividerLeadingPadding = 0;    // in points

    // Amber while waiting, white at 0.55 otherwise.
    [[nodiscard]] Rgba subtitleColor() const;
};

// What plays next in the queue layout: the other sessions in the order in
// which the rotation reaches them, or, when nothing else runs, the focused
// session's most recent steps.
struct QueueList {
    std::vector<AgentSession> sessions; // the feed's display list
    size_t finishedCount = 0;           // sessions that finished while the user was away
    AgentSession session;               // the focused one
    double now = 0;                     // seconds since 1970
    double s = 1;

    // The localizable header.
    enum class Header { playingNext, recentSteps };

    static constexpr size_t maxRows = 7;
    // Base lengths, times s.
    static constexpr double headerSize = 26;
    static constexpr double subtitleSize = 15;
    static constexpr double subtitleTopPadding = 2;
    static constexpr double subtitleBottomPadding = 14;
    static constexpr double nothingElseSize = 17;
    static constexpr double rowSpacing = 14;
    static constexpr double rowVerticalPadding = 9;
    static constexpr double rowTextSpacing = 2;
    static constexpr double rowTitleSize = 17;
    static constexpr double rowSubtitleSize = 14;
    static constexpr double rowSpacerMinimum = 8;
    static constexpr double rowSymbolSize = 16;
    static constexpr double sessionDividerPadding = 64;
    // Opacities of white; the divider is a hairline that s does not scale.
    static constexpr double subtitleOpacity = 0.55;
    static constexpr double nothingElseOpacity = 0.45;
    static constexpr double rowSubtitleOpacity = 0.55;
    static constexpr double dividerOpacity = 0.12;
    static constexpr double dividerHeight = 1;
    static constexpr double workingSymbolOpacity = 0.6;

    // The list of the feed, the focused session, the timeline date and s.
    [[nodiscard]] static QueueList of(const AgentFeed& feed, const AgentSession& session, double now, double s);

    // The sessions after the focused one to the end of the list, then those
    // before it; every other session in list order when the focused one is
    // not in the list.
    [[nodiscard]] std::vector<AgentSession> upNext() const;

    // "4 agents · 1 needs you · 2 finished while you were away"; the focused
    // session's title when nothing else runs.
    [[nodiscard]] std::string subtitle(const std::vector<AgentSession>& upNext) const;

    [[nodiscard]] static Header header(const std::vector<AgentSession>& upNext);

    // A row for each of the first seven sessions up next, else for each of the
    // focused session's first seven steps.
    [[nodiscard]] std::vector<QueueRow> rows(const std::vector<AgentSession>& upNext) const;

    // Nothing else runs and the focused session has no steps: the list shows
    // "Nothing else is running." instead.
    [[nodiscard]] bool showsNothingElse(const std::vector<AgentSession>& upNext) const;

    // The trailing symbol of a session row.
    [[nodiscard]] static std::string_view rowSymbol(AgentStatus status);
    // White at 0.6 while working, the status tint otherwise.
    [[nodiscard]] static Rgba rowSymbolColor(AgentStatus status);

    [[nodiscard]] QueueRow sessionRow(const AgentSession& x, size_t position) const;
    [[nodiscard]] QueueRow stepRow(const AgentStep& t, size_t position) const;
};

} // namespace qv
