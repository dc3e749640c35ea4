#include "scene/logic/LyricsPanel.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using Scroll = LyricsPanel::Scroll;

constexpr double start = 1'700'000'000;

// One reply: lines that share the reply's time, indexed from 0.
std::vector<StreamLine> reply(double at, std::initializer_list<const char*> texts)
{
    std::vector<StreamLine> lines;
    int64_t index = 0;
    for (const char* text : texts)
        lines.push_back({text, at, index++});
    return lines;
}

std::vector<StreamLine> operator+(std::vector<StreamLine> a, const std::vector<StreamLine>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A line of exactly n characters.
std::string characters(size_t n)
{
    return std::string(n, 'x');
}

class LyricsPanelTest : public testing::Test {
protected:
    // Runs the 0.3 s check until the cursor moves or the time is up; the
    // seconds from the start when it moved, or nothing.
    std::optional<double> secondsUntilMove(const std::vector<StreamLine>& lines, double limit)
    {
        const double from = clock.now();
        for (double t = 0; t <= limit; t += LyricsPanel::advanceInterval) {
            clock.set(from + t);
            if (panel.advanceIfReady(lines) == Scroll::spring)
                return t;
        }
        return std::nullopt;
    }

    test::ManualClock clock{start};
    LyricsPanel panel{clock};
};

TEST_F(LyricsPanelTest, NoLinesLeaveTheCursorAbsent)
{
    EXPECT_EQ(panel.appear({}), Scroll::none);
    EXPECT_FALSE(panel.cursor());
    clock.advance(100);
    EXPECT_EQ(panel.advanceIfReady({}), Scroll::none);
    EXPECT_FALSE(panel.cursor());
    EXPECT_FALSE(panel.currentPosition({}));
}

TEST_F(LyricsPanelTest, OneLineIsCurrentAndNeverAdvances)
{
    const auto lines = reply(start, {"All 24 tests pass."});
    EXPECT_EQ(panel.appear(lines), Scroll::jump);
    EXPECT_EQ(panel.cursor(), lines[0].id());
    EXPECT_FALSE(secondsUntilMove(lines, 60));
    EXPECT_EQ(panel.currentPosition(lines), 0u);
}

// At first sight the cursor sits on the newest reply's first line; the older
// reply shows above it, dimmed and blurred by its distance.
TEST_F(LyricsPanelTest, StartsAtTheNewestReply)
{
    const auto lines = reply(start - 50, {"a", "b", "c", "d"}) + reply(start - 25, {"e", "f"});
    panel.appear(lines);
    EXPECT_EQ(panel.cursor(), lines[4].id());
    EXPECT_EQ(LyricsPanel::startLine(lines), lines[4].id());
    EXPECT_EQ(panel.currentPosition(lines), 4u);
    EXPECT_EQ(panel.advancedAt(), start);
}

TEST(LyricsPanelRows, StyleByDistance)
{
    const double s = 2;
    struct Case {
        int64_t distance;
        LyricsPanel::RowStyle style;
    };
    const std::vector<Case> cases = {
        {0, {1.0, 0, 1.0}},
        {1, {0.3, 2.6 * s, 0.985}},
        {2, {0.3, 5.2 * s, 0.985}},
        {3, {0.3, 7.8 * s, 0.985}},
        {9, {0.3, 7.8 * s, 0.985}},
        {-1, {0.42, 1 * s, 0.985}},
        {-2, {0.42, 2 * s, 0.985}},
        {-3, {0.42, 3 * s, 0.985}},
        {-40, {0.42, 3 * s, 0.985}},
        {std::numeric_limits<int64_t>::min(), {0.42, 3 * s, 0.985}},
    };
    for (const Case& c : cases) {
        const LyricsPanel::RowStyle got = LyricsPanel::rowStyle(c.distance, s);
        EXPECT_DOUBLE_EQ(got.opacity, c.style.opacity) << c.distance;
        EXPECT_NEAR(got.blur, c.style.blur, 1e-12) << c.distance;
        EXPECT_DOUBLE_EQ(got.scale, c.style.scale) << c.distance;
    }
    EXPECT_DOUBLE_EQ(LyricsPanel::rowShadowOpacity(GlassLevel::clear), 0.4);
    EXPECT_DOUBLE_EQ(LyricsPanel::rowShadowOpacity(GlassLevel::balanced), 0.4);
    EXPECT_DOUBLE_EQ(LyricsPanel::rowShadowOpacity(GlassLevel::frosted), 0);
}

TEST(LyricsPanelDwell, ReadingPaceAndBacklog)
{
    struct Case {
        const char* name;
        std::string text;
        size_t remaining;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"20 characters, 3 after", characters(20), 3, 2.3},
        {"20 characters, 5 after", characters(20), 5, 2.3},
        {"20 characters, 10 after: twice as fast", characters(20), 10, 1.15},
        {"empty line", "", 1, 1.4},
        {"the last line", characters(20), 0, 2.3},
        // Characters as the user sees them: a family emoji, a letter with its
        // accent and a flag are one each.
        {"graphemes", "\U0001F468\u200D\U0001F469\u200D\U0001F467e\u0301\U0001F1EB\U0001F1F7", 1, 3 * 0.045 + 1.4},
        {"malformed bytes count as one character each", "a\xff\xfe", 1, 3 * 0.045 + 1.4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LyricsPanel::dwell(c.text, c.remaining), c.seconds, 1e-9) << c.name;
}

// The check runs every 0.3 s, so a move happens on the first check after the
// dwell time has passed; a backlog is read faster.
TEST_F(LyricsPanelTest, AdvancesOnTheFirstCheckAfterTheDwell)
{
    struct Case {
        size_t following;
        double movesAt;
    };
    // 20 characters: 2.3 s; with 10 lines after it 1.15 s.
    for (const Case c : {Case{3, 2.4}, Case{10, 1.2}}) {
        clock.set(start);
        std::vector<StreamLine> lines = {{characters(20), start, 0}};
        for (size_t i = 1; i <= c.following; ++i)
            lines.push_back({"next", start, static_cast<int64_t>(i)});
        LyricsPanel fresh(clock);
        fresh.appear(lines);
        ASSERT_EQ(fresh.cursor(), lines[0].id());
        std::optional<double> moved;
        for (double t = 0; t <= 10 && !moved; t += LyricsPanel::advanceInterval) {
            clock.set(start + t);
            if (fresh.advanceIfReady(lines) == Scroll::spring)
                moved = t;
        }
        ASSERT_TRUE(moved) << c.following;
        EXPECT_NEAR(*moved, c.movesAt, 1e-9) << c.following;
        EXPECT_EQ(fresh.cursor(), lines[1].id());
        EXPECT_EQ(fresh.advancedAt(), clock.now());
    }
}

TEST_F(LyricsPanelTest, RestsOnTheLastLineUntilNewLinesCome)
{
    auto lines = reply(start, {"one", "two"});
    panel.appear(lines);
    ASSERT_TRUE(secondsUntilMove(lines, 10));
    EXPECT_EQ(panel.cursor(), lines[1].id());
    EXPECT_FALSE(secondsUntilMove(lines, 30)) << "rests on the last line";

    // New lines appended while the cursor's line is still there: back to it
    // with the spring, then on from there.
    lines = lines + reply(start + 40, {"three"});
    EXPECT_EQ(panel.linesChanged(lines), Scroll::spring);
    EXPECT_EQ(panel.cursor(), lines[1].id());
    ASSERT_TRUE(secondsUntilMove(lines, 10));
    EXPECT_EQ(panel.cursor(), lines[2].id());
}

// Only the check that can move the cursor need run: the count of checks to
// it, from any moment of a line's dwell, is where checking every 0.3 s first
// moves on, and nothing is counted while the cursor rests on the last line.
TEST_F(LyricsPanelTest, CountsTheChecksUpToTheOneThatMovesOn)
{
    // Dwell times 2.3 s, 1.15 s (a backlog), 1.4 s and 5 s, from moments none
    // of which ends the dwell on a check.
    const std::vector<std::vector<StreamLine>> texts = {
        reply(start, {"xxxxxxxxxxxxxxxxxxxx", "a", "b", "c"}),
        reply(start, {"xxxxxxxxxxxxxxxxxxxx", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}),
        reply(start, {"", "a"}),
        reply(start, {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "a"}),
    };
    for (const auto& lines : texts) {
        for (const double since : {0.0, 0.1, 0.45, 0.95, 1.25, 2.05, 2.25, 7.0}) {
            clock.set(start);
            LyricsPanel fresh(clock);
            fresh.appear(lines);
            clock.set(start + since);
            const std::optional<int> checks = fresh.checksUntilAdvance(lines);
            ASSERT_TRUE(checks) << lines.size() << " lines, " << since << " s in";
            // Checking every 0.3 s from here, as the repeating check did.
            int k = 0;
            Scroll scroll = Scroll::none;
            while (scroll == Scroll::none && k < 100) {
                ++k;
                clock.set(start + since + k * LyricsPanel::advanceInterval);
                scroll = fresh.advanceIfReady(lines);
            }
            EXPECT_EQ(*checks, k) << lines.size() << " lines, " << since << " s in";
        }
    }

    // 2.3 s that end on the fourth check from 1.1 s in: that check may or may
    // not find it passed, so the count may stop one short, never long.
    clock.set(start);
    LyricsPanel onTheBeat(clock);
    onTheBeat.appear(texts[0]);
    clock.set(start + 1.1);
    const std::optional<int> beat = onTheBeat.checksUntilAdvance(texts[0]);
    ASSERT_TRUE(beat);
    EXPECT_GE(*beat, 4);
    EXPECT_LE(*beat, 5);

    auto lines = reply(start, {"one", "two"});
    clock.set(start);
    panel.appear(lines);
    ASSERT_TRUE(secondsUntilMove(lines, 10));
    EXPECT_EQ(panel.checksUntilAdvance(lines), std::nullopt) << "resting on the last line";
    EXPECT_EQ(panel.checksUntilAdvance({}), std::nullopt) << "no lines";
    EXPECT_EQ(panel.checksUntilAdvance(reply(start + 9, {"gone"})), 1) << "the cursor's line gone";
}

TEST_F(LyricsPanelTest, ReplacedLinesSendTheCursorToTheNewestReply)
{
    panel.appear(reply(start, {"one", "two"}));
    const auto replaced = reply(start + 10, {"a", "b"}) + reply(start + 20, {"c", "d"});
    clock.advance(5);
    EXPECT_EQ(panel.linesChanged(replaced), Scroll::spring);
    EXPECT_EQ(panel.cursor(), replaced[2].id());
    EXPECT_EQ(panel.advancedAt(), start + 5);
}

// The cursor's line gone between two checks: the check puts it on the start
// line and waits a full dwell from there.
TEST_F(LyricsPanelTest, ACheckFindsTheCursorsLineGone)
{
    panel.appear(reply(start, {"one", "two"}));
    const auto other = reply(start + 10, {"x", "y"});
    clock.advance(30);
    EXPECT_EQ(panel.advanceIfReady(other), Scroll::spring);
    EXPECT_EQ(panel.cursor(), other[0].id());
    EXPECT_EQ(panel.advancedAt(), start + 30);
    EXPECT_EQ(panel.advanceIfReady(other), Scroll::none);
}

TEST(LyricsPanelView, FadeMask)
{
    const auto framed = LyricsPanel::fadeMask(false);
    const auto bare = LyricsPanel::fadeMask(true);
    const std::vector<double> framedStops = {0, 0.14, 0.8, 1};
    const std::vector<double> bareStops = {0, 0.03, 0.7, 1};
    const std::vector<double> opacities = {0, 1, 1, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(framed[i].location, framedStops[i]);
        EXPECT_DOUBLE_EQ(bare[i].location, bareStops[i]);
        EXPECT_DOUBLE_EQ(framed[i].color.opacity, opacities[i]);
        EXPECT_DOUBLE_EQ(bare[i].color.opacity, opacities[i]);
    }
}

TEST(LyricsPanelView, ScrollHoldsTheRowAtTheAnchor)
{
    struct Case {
        const char* name;
        double rowTop, rowHeight, viewHeight, contentHeight, anchorY, offset;
    };
    const std::vector<Case> cases = {
        {"anchored at 0.42", 500, 30, 270, 1000, 0.42, 500 + 0.42 * 30 - 0.42 * 270},
        {"near the top: no scroll above the content", 36, 30, 270, 1000, 0.42, 0},
        {"near the end: no scroll past the content", 950, 30, 270, 1000, 0.42, 730},
        {"content shorter than the view", 36, 30, 270, 200, 0.42, 0},
        {"anchored at the top", 300, 40, 500, 2000, 0, 300},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LyricsPanel::scrollOffset(c.rowTop, c.rowHeight, c.viewHeight, c.contentHeight, c.anchorY),
                    c.offset, 1e-9)
            << c.name;
}

} // namespace
} // namespace qv
