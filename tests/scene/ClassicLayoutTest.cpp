#include "scene/logic/ClassicLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr double now = 1'700'000'000;

const std::optional<TokenUsage> noUsage;
const std::optional<TokenUsage> someUsage = TokenUsage{.input = 412'000, .output = 286'000, .cost = 6.42};

AgentSession session(AgentStatus status, double age)
{
    AgentSession s;
    s.id = "s";
    s.status = status;
    s.updatedAt = now - age;
    return s;
}

struct FooterCase {
    const char* name;
    std::optional<AgentSession> session;
    const std::optional<TokenUsage>* usage;
    bool isDemo;
    size_t finished;
    bool showsClock;
    std::string text;
};

TEST(ClassicLayoutFooter, Text)
{
    const std::vector<FooterCase> cases = {
        {"working, 2 s old, one finished", session(AgentStatus::working, 2), &noUsage, false, 1, true,
         "Live \u00b7 1 finished while you were away"},
        {"waiting, 130 s old", session(AgentStatus::waiting, 130), &noUsage, false, 0, true, "Updated 2m ago"},
        {"4.99 s is still live", session(AgentStatus::working, 4.99), &noUsage, false, 0, true, "Live"},
        {"5.9 s truncates to 5: updated now", session(AgentStatus::working, 5.9), &noUsage, false, 0, true,
         "Updated now"},
        {"10 s", session(AgentStatus::working, 10), &noUsage, false, 0, true, "Updated 10s ago"},
        {"59 s", session(AgentStatus::working, 59.5), &noUsage, false, 0, true, "Updated 59s ago"},
        {"updated in the future", session(AgentStatus::working, -300), &noUsage, false, 0, true, "Live"},
        {"a finished session is always live", session(AgentStatus::done, 7200), &noUsage, false, 0, true, "Live"},
        {"three finished", session(AgentStatus::paused, 1), &noUsage, false, 3, true,
         "Live \u00b7 3 finished while you were away"},
        {"with today's usage", session(AgentStatus::working, 20), &someUsage, false, 2, true,
         "Updated 20s ago \u00b7 2 finished while you were away \u00b7 $6.42 \u00b7 698k tokens today"},
        {"no focused session", std::nullopt, &someUsage, false, 2, true, ""},
        {"demo under a clock", session(AgentStatus::working, 100), &noUsage, true, 4, true, "Live"},
        {"demo without a clock", std::nullopt, &noUsage, true, 0, false, "Preview"},
        {"demo with usage", session(AgentStatus::waiting, 100), &someUsage, true, 0, false,
         "Preview \u00b7 $6.42 \u00b7 698k tokens today"},
        {"no usage given at all", session(AgentStatus::working, 1), nullptr, false, 0, true, "Live"},
    };
    for (const FooterCase& c : cases) {
        ClassicLayout::FooterInputs inputs;
        inputs.session = c.session ? &*c.session : nullptr;
        inputs.now = now;
        inputs.todayUsage = c.usage;
        inputs.isDemo = c.isDemo;
        inputs.finished = c.finished;
        inputs.showsClock = c.showsClock;
        EXPECT_EQ(ClassicLayout::footer(inputs), c.text) << c.name;
    }
}

TEST(ClassicLayoutArrangement, FooterAtTheBottomOrRaisedForThePassword)
{
    const double H = 1000;
    const double s = 1;
    const double stack = 540;
    const double footer = 14;

    const ClassicLayout::Arrangement low = ClassicLayout::arrange(false, H, s, stack, footer);
    EXPECT_DOUBLE_EQ(low.lyricsHeight, 270);
    EXPECT_TRUE(low.showsFooter);
    EXPECT_DOUBLE_EQ(low.footerTop, H - 46 - footer);
    EXPECT_DOUBLE_EQ(low.stackTop, low.footerTop - 16 - stack);
    EXPECT_GE(low.stackTop, 0.3 * H) << "the space above keeps at least 0.3 H";

    const ClassicLayout::Arrangement raised = ClassicLayout::arrange(true, H, s, 500, footer);
    EXPECT_DOUBLE_EQ(raised.lyricsHeight, 225);
    EXPECT_FALSE(raised.showsFooter);
    EXPECT_DOUBLE_EQ(raised.stackTop, 250 + (460 - 500) / 2.0) << "centred in the band from 0.25 H to 0.71 H";

    // Everything scales: the same picture at twice the height.
    const ClassicLayout::Arrangement twice = ClassicLayout::arrange(false, 2 * H, 2 * s, 2 * stack, 2 * footer);
    EXPECT_DOUBLE_EQ(twice.stackTop, 2 * low.stackTop);
    EXPECT_DOUBLE_EQ(twice.footerTop, 2 * low.footerTop);
}

} // namespace
} // namespace qv
