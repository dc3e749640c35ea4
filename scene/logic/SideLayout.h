#pragma once

#include "core/model/AgentSession.h"
#include "core/model/TokenUsage.h"
#include "core/store/BackgroundFile.h"
#include "scene/logic/SceneGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The frame of the lyrics and queue layouts: the player column of the focused
// session on the leading side; on the trailing side what the agent says or
// the queue, over a row with today's usage and the layout pill. Both columns
// stand on the bottom inset; the trailing one reaches up to the top inset.
struct SideLayout {
    SaverLayout layout = SaverLayout::queue; // anything but lyrics shows the queue
    AgentSession session;                    // the focused one
    std::optional<TokenUsage> todayUsage;
    double s = 1;
    SceneSize size;                          // the scene's W and H
    double topInset = 0;                     // points kept free at the top
    double bottomInset = 0;                  // and at the bottom

    // What the trailing column shows above its bottom row.
    enum class Content { queue, lyrics, narration };

    // Fractions of the scene's width.
    static constexpr double playerLeading = 0.06;
    static constexpr double playerWidth = 0.36;
    static constexpr double spacerMinimum = 0.06;
    static constexpr double trailingWidth = 0.4;
    static constexpr double trailingPadding = 0.055;
    // Base lengths, times s.
    static constexpr double lyricsSize = 34;     // the lyrics panel's current line and the narration
    static constexpr double bottomRowTopPadding = 18;
    static constexpr double usageSize = 13;
    static constexpr double usageShadowRadius = 4;
    // The lyrics panel holds its current line at this fraction of its height.
    static constexpr double lyricsAnchor = 0.1;
    // Opacities of white (black for the shadow).
    static constexpr double narrationOpacity = 0.4;
    static constexpr double usageOpacity = 0.55;
    static constexpr double usageShadowOpacity = 0.3;

    static constexpr std::string_view firstReplyPending = "Waiting for the first reply…";

    // The queue; for the lyrics layout the lyrics panel while the session has
    // stream lines, else its narration.
    [[nodiscard]] Content content() const;
    // The narration, or "Waiting for the first reply…" when it is empty.
    [[nodiscard]] std::string narrationText() const;
    // Today's usage line; nothing without usage, and then the pill stands alone.
    [[nodiscard]] std::optional<std::string> usageText() const;

    // The player column's frame for a column `columnHeight` high, in the
    // layout's own coordinates: 0.06 W from the leading edge, 0.36 W wide,
    // standing on the bottom inset.
    [[nodiscard]] SceneRect playerFrame(double columnHeight) const;
    // The trailing column: 0.4 W wide, 0.055 W from the trailing edge, from
    // the top inset down to the bottom inset.
    [[nodiscard]] SceneRect trailingFrame() const;
    // What is left between the columns: at least 0.06 W.
    [[nodiscard]] double spacerWidth() const;

    // The title's frame in the scene's coordinates before the card layer's
    // drift: `title` is the title's frame inside the player column. The
    // drift moves every second, the title only when it is laid out again, so
    // whoever draws or tests the frame adds the drift of the moment.
    [[nodiscard]] SceneRect titleFrameInScene(const SceneRect& title, double columnHeight) const;
};

} // namespace qv
