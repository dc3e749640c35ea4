#include "scene/logic/PlayerColumn.h"
#include "scene/logic/StatusTint.h"
#include "tests/scene/SideSessions.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Centre = PlayerColumn::Centre;
using Counter = PlayerColumn::Counter;

PlayerColumn column(AgentStatus status, int64_t index = 0, int64_t count = 1)
{
    return PlayerColumn{.session = test::sideSession("a", status),
                        .now = test::sideNow,
                        .s = 1,
                        .index = index,
                        .count = count,
                        .titleHidden = false};
}

struct StatusCase {
    AgentStatus status;
    std::string_view headerSymbol;
    Rgba headerColor;
    bool pulses;
    Centre centre;
    std::string_view toggleSymbol; // for a centre that is the toggle
    Rgba actionLineColor;
};

class PlayerColumnStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(PlayerColumnStatusTest, SymbolsAndColours)
{
    const StatusCase& c = GetParam();
    const PlayerColumn p = column(c.status);
    EXPECT_EQ(PlayerColumn::headerSymbol(c.status), c.headerSymbol);
    EXPECT_EQ(p.headerSymbolColor(), c.headerColor);
    EXPECT_EQ(p.symbolPulses(), c.pulses);
    EXPECT_EQ(p.centre(), c.centre);
    if (c.centre == Centre::toggle) {
        EXPECT_EQ(p.toggleSymbol(), c.toggleSymbol);
    }
    EXPECT_EQ(p.actionLineColor(), c.actionLineColor);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, PlayerColumnStatusTest,
    testing::Values(
        StatusCase{AgentStatus::working, "waveform", Rgba::white(0.75), false, Centre::toggle, "pause.fill",
                   Rgba::white(0.62)},
        StatusCase{AgentStatus::waiting, "hand.raised.fill", StatusTint::amber, true, Centre::toggle, "pause.fill",
                   StatusTint::amber},
        StatusCase{AgentStatus::paused, "pause.circle", Rgba::white(0.6), false, Centre::toggle, "play.fill",
                   Rgba::white(0.62)},
        StatusCase{AgentStatus::done, "checkmark.circle.fill", StatusTint::green, false, Centre::checkmark, "",
                   Rgba::white(0.62)},
        StatusCase{AgentStatus::idle, "moon", Rgba::white(0.4), false, Centre::toggle, "play.fill",
                   Rgba::white(0.62)}));

struct CountCase {
    int64_t index;
    int64_t count;
    bool skipButtons;
    std::optional<Counter> counter;
};

class PlayerColumnCountTest : public testing::TestWithParam<CountCase> {};

// One session: the centre stands alone between the action symbol and an
// empty counter box; from two on, previous and next and "3/5".
TEST_P(PlayerColumnCountTest, SkipButtonsAndCounter)
{
    const CountCase& c = GetParam();
    const PlayerColumn p = column(AgentStatus::working, c.index, c.count);
    EXPECT_EQ(p.showsSkipButtons(), c.skipButtons);
    EXPECT_EQ(p.counter(), c.counter);
}

INSTANTIATE_TEST_SUITE_P(Counts, PlayerColumnCountTest,
                         testing::Values(CountCase{0, 0, false, std::nullopt}, CountCase{0, 1, false, std::nullopt},
                                         CountCase{0, 2, true, Counter{1, 2}}, CountCase{2, 5, true, Counter{3, 5}},
                                         CountCase{8, 9, true, Counter{9, 9}}));

struct AgentLineCase {
    const char* name;
    std::optional<TokenUsage> usage;
    std::string line;
};

class PlayerColumnAgentLineTest : public testing::TestWithParam<AgentLineCase> {};

TEST_P(PlayerColumnAgentLineTest, AgentProjectAndContext)
{
    PlayerColumn p = column(AgentStatus::working);
    p.session.agent = "Codex";
    p.session.project = "dotfiles";
    p.session.usage = GetParam().usage;
    EXPECT_EQ(p.agentLine(), GetParam().line) << GetParam().name;
}

TokenUsage contextOf(int64_t context, int64_t limit)
{
    TokenUsage usage;
    usage.input = 1000;
    usage.context = context;
    usage.contextLimit = limit;
    return usage;
}

INSTANTIATE_TEST_SUITE_P(
    Usage, PlayerColumnAgentLineTest,
    testing::Values(AgentLineCase{"no usage", std::nullopt, "Codex · dotfiles"},
                    AgentLineCase{"usage without a context", contextOf(0, 200000), "Codex · dotfiles"},
                    AgentLineCase{"usage without a limit", contextOf(5000, 0), "Codex · dotfiles"},
                    AgentLineCase{"42 % context", contextOf(84000, 200000), "Codex · dotfiles · 42% context"},
                    AgentLineCase{"over the limit", contextOf(300000, 200000), "Codex · dotfiles · 100% context"}));

// A title the scene draws behind the subject keeps its place.
TEST(PlayerColumnTest, HiddenTitleIsTransparent)
{
    PlayerColumn p = column(AgentStatus::working);
    EXPECT_EQ(p.titleOpacity(), 1);
    p.titleHidden = true;
    EXPECT_EQ(p.titleOpacity(), 0);
}

TEST(PlayerColumnTest, ActionLineFollowsTheSessionLines)
{
    PlayerColumn p = column(AgentStatus::working);
    p.session.todos = test::todoList(1, 3, "Write tests");
    EXPECT_EQ(p.actionLine(), "Write tests");
    p.session.actionVerb = "Reading";
    p.session.actionObject = "notes.md";
    EXPECT_EQ(p.actionLine(), "Reading notes.md");
}

} // namespace
} // namespace qv
