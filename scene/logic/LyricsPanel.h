#pragma once

#include "core/model/AgentSession.h"
#include "core/store/BackgroundFile.h"
#include "core/sys/Clock.h"
#include "scene/logic/Rgba.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// What the focused agent said, shown like the lyrics of a song: one line is
// current and bright, the others dimmed and blurred the farther they are,
// and the panel moves on to the next line by itself at reading pace. This
// is the panel's state, its cursor, and the rules of its rows; the view
// keeps the current line at a fixed height by scrolling.
class LyricsPanel {
public:
    // Base lengths, multiplied by the scene scale s.
    static constexpr double rowSpacing = 16;
    static constexpr double topSpacer = 36;
    static constexpr double bottomSpacer = 240;
    static constexpr double horizontalPadding = 34; // 0 when bare
    static constexpr double cornerRadius = 32;
    static constexpr double shadowRadius = 4;
    static constexpr double shadowOffsetY = 1;
    static constexpr double shadowOpacity = 0.4; // 0 on frosted glass
    // How often the panel checks whether to move on, in seconds.
    static constexpr double advanceInterval = 0.3;
    // Style changes of the rows ease in and out over this long; the scroll
    // follows the cursor with a spring.
    static constexpr double styleSeconds = 0.7;
    static constexpr double scrollSpringResponse = 1.0;
    static constexpr double scrollSpringDamping = 0.92;
    // A panel that appears grows in from a little smaller and fades in over this long.
    static constexpr double appearSeconds = 0.35;
    static constexpr double appearScale = 0.98;

    // How a row looks, by its distance from the current line.
    struct RowStyle {
        double opacity = 1; // of white
        double blur = 0;    // radius in points
        double scale = 1;   // about the row's leading edge

        bool operator==(const RowStyle&) const = default;
    };

    // How the view follows a change of the cursor.
    enum class Scroll {
        none,
        jump,   // at once, without animation
        spring, // with the scroll spring
    };

    explicit LyricsPanel(const Clock& clock);

    // The panel comes on screen: the cursor goes to the start line. The view
    // jumps to it.
    Scroll appear(const std::vector<StreamLine>& lines);

    // Lines were added, removed or replaced (the list of identifiers
    // changed). A cursor whose line is still there stays, and the view
    // scrolls back to it; otherwise it goes to the start line.
    Scroll linesChanged(const std::vector<StreamLine>& lines);

    // One step of the automatic advance, run every 0.3 s: moves to the next
    // line once the current one has been shown for its dwell time; rests on
    // the last line.
    Scroll advanceIfReady(const std::vector<StreamLine>& lines);

    // How many of those checks, from now on, come up to the first that can
    // move the cursor, that one included: at least one; nothing while it
    // rests on the last line, which only a change of the lines ends. The
    // checks before it would find nothing to do, so they need not run.
    [[nodiscard]] std::optional<int> checksUntilAdvance(const std::vector<StreamLine>& lines) const;

    // The identifier of the current line; absent at first and without lines.
    [[nodiscard]] const std::optional<std::string>& cursor() const { return m_cursor; }
    // When the cursor last moved, in seconds since 1970.
    [[nodiscard]] double advancedAt() const { return m_advancedAt; }

    // The position of the cursor's line; the last line when there is no
    // cursor or its line is gone; nothing without lines.
    [[nodiscard]] std::optional<size_t> currentPosition(const std::vector<StreamLine>& lines) const;

    // The first line of the newest reply (the lines of one reply share its
    // time); nothing without lines.
    [[nodiscard]] static std::optional<std::string> startLine(const std::vector<StreamLine>& lines);

    // How long a line of `text` stays current when `remaining` lines follow
    // it: 45 ms a character plus 1.4 s, shortened in proportion when more
    // than five lines wait. Characters are counted as the user sees them.
    [[nodiscard]] static double dwell(std::string_view text, size_t remaining);

    // The row `distance` lines after the current one (before it when
    // negative), at scale s.
    [[nodiscard]] static RowStyle rowStyle(int64_t distance, double s);

    // The rows' shadow: black at 0.4, none on frosted glass.
    [[nodiscard]] static double rowShadowOpacity(GlassLevel glass);

    // The top and bottom fade of the panel: the mask's opacity stops from top
    // to bottom; the fade is shorter at the top of a bare panel.
    [[nodiscard]] static std::array<GradientStop, 4> fadeMask(bool bare);

    // The scroll offset that holds a row at `anchorY` (0 top, 1 bottom) of a
    // view `viewHeight` high: the row's point at that fraction of its own
    // height lies at that fraction of the view, as far as the content allows.
    [[nodiscard]] static double scrollOffset(double rowTop, double rowHeight, double viewHeight,
                                             double contentHeight, double anchorY);

private:
    void moveTo(std::optional<std::string> id);

    const Clock& m_clock;
    std::optional<std::string> m_cursor;
    double m_advancedAt;
};

} // namespace qv
