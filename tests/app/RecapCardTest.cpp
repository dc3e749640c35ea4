// The recap card's texts: the time away, the waiting rows before the finished
// ones, at most six finished rows and a count of the rest, the finish line
// told from endedAt or the last update, and the count of working agents.
#include "app/windows/recap/RecapCard.h"
#include "app/windows/recap/RecapPalette.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using ::testing::IsEmpty;

constexpr double now = 1'700'000'000;

AgentSession waiting(const std::string& id, const std::string& attention)
{
    AgentSession s;
    s.id = id;
    s.agent = "Claude";
    s.project = "api";
    s.title = "Fix the login flow";
    s.status = AgentStatus::waiting;
    s.attention = attention;
    return s;
}

// A session that ended `ago` seconds before now after a turn of `took` seconds.
AgentSession finished(const std::string& id, double ago, double took, bool endedAtKnown = true)
{
    AgentSession s;
    s.id = id;
    s.agent = "Codex";
    s.project = "web";
    s.title = "Add dark mode";
    s.status = AgentStatus::done;
    s.turnStartedAt = now - ago - took;
    s.updatedAt = now - ago;
    if (endedAtKnown)
        s.endedAt = now - ago;
    return s;
}

std::vector<std::string> lines(const RecapCard& card)
{
    std::vector<std::string> out;
    for (const RecapRow& row : card.rows)
        out.push_back(row.line);
    return out;
}

TEST(RecapCard, AnEmptyRecapStillHasItsHeader)
{
    const RecapCard card = recapCard(Recap{}, now);
    EXPECT_EQ(card.heading, "While you were away");
    EXPECT_EQ(card.awayText, "0s");
    EXPECT_THAT(card.rows, IsEmpty());
    EXPECT_EQ(card.moreFinished, std::nullopt);
    EXPECT_EQ(card.stillWorking, std::nullopt);
}

TEST(RecapCard, TimeAwayUsesTheDurationText)
{
    struct Case {
        double awayFor;
        std::string text;
    };
    for (const Case& c : {Case{61, "1m"}, Case{2820, "47m"}, Case{3960, "1h 6m"}, Case{26 * 3600 + 180, "26h 3m"}}) {
        Recap recap;
        recap.awayFor = c.awayFor;
        EXPECT_EQ(recapCard(recap, now).awayText, c.text) << c.awayFor;
    }
}

TEST(RecapCard, RowLines)
{
    struct Case {
        const char* name;
        Recap recap;
        std::string line;
        std::string symbol;
        AgentStatus status;
    };
    const std::vector<Case> cases = {
        {"waiting with what it asks", {.waiting = {waiting("w", "Run rm -rf build?")}},
         "Claude \u00b7 api \u00b7 Run rm -rf build?", "hand.raised.circle.fill", AgentStatus::waiting},
        {"waiting without a text", {.waiting = {waiting("w", "")}}, "Claude \u00b7 api \u00b7 Needs your approval",
         "hand.raised.circle.fill", AgentStatus::waiting},
        {"finished 5 minutes ago after 12", {.finished = {finished("f", 300, 720)}},
         "Codex \u00b7 web \u00b7 Finished 5m ago \u00b7 took 12m", "checkmark.circle.fill", AgentStatus::done},
        {"endedAt wins over a later update",
         {.finished = {[] {
              AgentSession s = finished("f", 300, 720);
              s.updatedAt = now - 20;
              return s;
          }()}},
         "Codex \u00b7 web \u00b7 Finished 5m ago \u00b7 took 12m", "checkmark.circle.fill", AgentStatus::done},
        {"finished 5 s ago: now", {.finished = {finished("f", 5, 42)}},
         "Codex \u00b7 web \u00b7 Finished now \u00b7 took 42s", "checkmark.circle.fill", AgentStatus::done},
        {"no endedAt: the last update ends it", {.finished = {finished("f", 7200, 3900, false)}},
         "Codex \u00b7 web \u00b7 Finished 2h ago \u00b7 took 1h 5m", "checkmark.circle.fill", AgentStatus::done},
        {"ended before its turn began", {.finished = {finished("f", 60, -30)}},
         "Codex \u00b7 web \u00b7 Finished 1m ago \u00b7 took 0s", "checkmark.circle.fill", AgentStatus::done},
        {"ended a moment in the future", {.finished = {finished("f", -0.9, 10)}},
         "Codex \u00b7 web \u00b7 Finished now \u00b7 took 10s", "checkmark.circle.fill", AgentStatus::done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecapCard card = recapCard(c.recap, now);
        ASSERT_EQ(card.rows.size(), 1u);
        EXPECT_EQ(card.rows[0].line, c.line);
        EXPECT_EQ(card.rows[0].symbol, c.symbol);
        EXPECT_EQ(card.rows[0].status, c.status);
        EXPECT_EQ(card.rows[0].title, c.status == AgentStatus::waiting ? "Fix the login flow" : "Add dark mode");
    }
}

// Waiting sessions come first, in the caller's order, then the finished ones
// as given (newest end first), at most six of them.
TEST(RecapCard, WaitingRowsThenTheFirstSixFinished)
{
    struct Case {
        size_t finishedCount;
        size_t finishedRows;
        std::optional<std::string> more;
    };
    const std::vector<Case> cases = {
        {0, 0, std::nullopt},
        {5, 5, std::nullopt},
        {6, 6, std::nullopt},
        {7, 6, "and 1 more finished"},
        {1240, 6, "and 1234 more finished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishedCount);
        Recap recap;
        recap.waiting = {waiting("w1", ""), waiting("w2", "Allow curl?")};
        for (size_t i = 0; i < c.finishedCount; ++i)
            recap.finished.push_back(finished("f" + std::to_string(i), 60.0 * double(i), 10));
        const RecapCard card = recapCard(recap, now);
        ASSERT_EQ(card.rows.size(), 2 + c.finishedRows);
        EXPECT_EQ(card.rows[0].id, "w1");
        EXPECT_EQ(card.rows[1].id, "w2");
        for (size_t i = 0; i < c.finishedRows; ++i)
            EXPECT_EQ(card.rows[2 + i].id, "f" + std::to_string(i));
        EXPECT_EQ(card.moreFinished, c.more);
    }
}

TEST(RecapCard, WorkingCount)
{
    struct Case {
        int64_t working;
        std::optional<std::string> text;
    };
    for (const Case& c : {Case{0, std::nullopt}, Case{-1, std::nullopt}, Case{1, "1 agent still working"},
                          Case{2, "2 agents still working"}, Case{12, "12 agents still working"}}) {
        Recap recap;
        recap.working = c.working;
        EXPECT_EQ(recapCard(recap, now).stillWorking, c.text) << c.working;
    }
}

TEST(RecapCard, DemoRecapShowsItsFinishedSessionTenMinutesAgo)
{
    const RecapCard card = recapCard(demoRecap(now), now);
    EXPECT_EQ(card.awayText, "47m");
    EXPECT_FALSE(card.rows.empty());
    const bool tenMinutes = std::any_of(card.rows.begin(), card.rows.end(), [](const RecapRow& row) {
        return row.line.find("Finished 10m ago") != std::string::npos;
    });
    EXPECT_TRUE(tenMinutes) << ::testing::PrintToString(lines(card));
}

// Contrast by the usual definition: relative luminances of the two colours,
// a translucent one first laid over the background.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Rgba& c)
{
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

Rgba over(const Rgba& top, const Rgba& base)
{
    const auto mix = [&](double a, double b) { return a * top.opacity + b * (1 - top.opacity); };
    return {mix(top.red, base.red), mix(top.green, base.green), mix(top.blue, base.blue), 1};
}

double contrast(const Rgba& top, const Rgba& background)
{
    const double a = luminance(over(top, background)) + 0.05;
    const double b = luminance(background) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// Text stays readable and the status symbols stand out on both cards.
TEST(RecapPalette, EveryColourStandsOutOnItsCard)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const RecapPalette p = recapPalette(dark);
        EXPECT_EQ(p.background, dark ? Rgba::black() : Rgba::white());
        EXPECT_GE(contrast(p.primary, p.background), 7.0);
        EXPECT_GE(contrast(p.secondary, p.background), 4.5);
        EXPECT_GE(contrast(p.tint(AgentStatus::waiting), p.background), 3.0);
        EXPECT_GE(contrast(p.tint(AgentStatus::done), p.background), 3.0);
        EXPECT_NE(p.tint(AgentStatus::waiting), p.tint(AgentStatus::done));
    }
    // On black the symbols are the scene's own status colours.
    EXPECT_EQ(recapPalette(true).waiting, (Rgba{1.0, 0.78, 0.36, 1.0}));
    EXPECT_EQ(recapPalette(true).finished, (Rgba{0.56, 0.89, 0.72, 1.0}));
}

} // namespace
} // namespace qv::test
