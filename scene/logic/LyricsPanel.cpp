#include "scene/logic/LyricsPanel.h"

#include "core/text/Unicode.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Reading pace: seconds per character and for the whole line.
constexpr double secondsPerCharacter = 0.045;
constexpr double secondsPerLine = 1.4;
// A backlog of more than this many lines is read faster.
constexpr double backlogLines = 5;
// Rows before and after the current one.
constexpr double comingOpacity = 0.3;
constexpr double shownOpacity = 0.42;
constexpr double comingBlurStep = 2.6;
constexpr double shownBlurStep = 1;
constexpr int64_t farthestBlurStep = 3;
constexpr double otherRowScale = 0.985;

std::optional<size_t> positionOf(const std::vector<StreamLine>& lines, const std::optional<std::string>& id)
{
    if (!id)
        return std::nullopt;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].id() == *id)
            return i;
    }
    return std::nullopt;
}

} // namespace

LyricsPanel::LyricsPanel(const Clock& clock) : m_clock(clock), m_advancedAt(clock.now()) {}

void LyricsPanel::moveTo(std::optional<std::string> id)
{
    m_cursor = std::move(id);
    m_advancedAt = m_clock.now();
}

LyricsPanel::Scroll LyricsPanel::appear(const std::vector<StreamLine>& lines)
{
    moveTo(startLine(lines));
    return m_cursor ? Scroll::jump : Scroll::none;
}

LyricsPanel::Scroll LyricsPanel::linesChanged(const std::vector<StreamLine>& lines)
{
    if (!positionOf(lines, m_cursor))
        moveTo(startLine(lines));
    return m_cursor ? Scroll::spring : Scroll::none;
}

LyricsPanel::Scroll LyricsPanel::advanceIfReady(const std::vector<StreamLine>& lines)
{
    if (lines.empty())
        return Scroll::none;
    const std::optional<size_t> at = positionOf(lines, m_cursor);
    if (!at) {
        const std::optional<std::string> before = m_cursor;
        moveTo(startLine(lines));
        return m_cursor != before ? Scroll::spring : Scroll::none;
    }
    if (*at + 1 == lines.size())
        return Scroll::none;
    const size_t remaining = lines.size() - *at - 1;
    if (m_clock.now() - m_advancedAt > dwell(lines[*at].text, remaining)) {
        moveTo(lines[*at + 1].id());
        return Scroll::spring;
    }
    return Scroll::none;
}

std::optional<int> LyricsPanel::checksUntilAdvance(const std::vector<StreamLine>& lines) const
{
    if (lines.empty())
        return std::nullopt;
    const std::optional<size_t> at = positionOf(lines, m_cursor);
    if (!at)
        return 1;
    if (*at + 1 == lines.size())
        return std::nullopt;
    const double left = m_advancedAt + dwell(lines[*at].text, lines.size() - *at - 1) - m_clock.now();
    // The first check past the dwell moves on; a hair of rounding falls on
    // the early side, where it costs one check more rather than a late move.
    constexpr double hair = 1e-4;
    const double checks = std::floor(left / advanceInterval + 1 - hair);
    return static_cast<int>(std::clamp(checks, 1.0, 1e6));
}

std::optional<size_t> LyricsPanel::currentPosition(const std::vector<StreamLine>& lines) const
{
    if (lines.empty())
        return std::nullopt;
    return positionOf(lines, m_cursor).value_or(lines.size() - 1);
}

std::optional<std::string> LyricsPanel::startLine(const std::vector<StreamLine>& lines)
{
    if (lines.empty())
        return std::nullopt;
    const double newest = lines.back().at;
    const auto first = std::find_if(lines.begin(), lines.end(), [&](const StreamLine& l) { return l.at == newest; });
    return first->id();
}

double LyricsPanel::dwell(std::string_view text, size_t remaining)
{
    const auto length = static_cast<double>(unicode::characterCount(unicode::validUtf8(text)));
    const double backlog = std::max(static_cast<double>(remaining) / backlogLines, 1.0);
    return (length * secondsPerCharacter + secondsPerLine) / backlog;
}

LyricsPanel::RowStyle LyricsPanel::rowStyle(int64_t distance, double s)
{
    if (distance == 0)
        return {};
    const int64_t held = std::clamp(distance, -farthestBlurStep, farthestBlurStep);
    const auto steps = static_cast<double>(held > 0 ? held : -held);
    if (distance > 0)
        return {comingOpacity, steps * comingBlurStep * s, otherRowScale};
    return {shownOpacity, steps * shownBlurStep * s, otherRowScale};
}

double LyricsPanel::rowShadowOpacity(GlassLevel glass)
{
    return glass == GlassLevel::frosted ? 0 : shadowOpacity;
}

std::array<GradientStop, 4> LyricsPanel::fadeMask(bool bare)
{
    return {{
        {Rgba::clear(), 0},
        {Rgba::black(), bare ? 0.03 : 0.14},
        {Rgba::black(), bare ? 0.7 : 0.8},
        {Rgba::clear(), 1},
    }};
}

double LyricsPanel::scrollOffset(double rowTop, double rowHeight, double viewHeight, double contentHeight,
                                 double anchorY)
{
    const double wanted = rowTop + anchorY * rowHeight - anchorY * viewHeight;
    const double farthest = std::max(0.0, contentHeight - viewHeight);
    return std::clamp(wanted, 0.0, farthest);
}

} // namespace qv
