// The settings card's choice of feed and its status line, for every mix of
// the user's choice, live sessions and sessions that wait.
#include "app/windows/settings/PreviewCard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qv {
namespace {

// Working sessions come first, then those that wait: sessions(2, 1) gives s0 and s1 working and s2
// waiting.
std::vector<AgentSession> sessions(int working, int waiting)
{
    std::vector<AgentSession> list;
    for (int i = 0; i < working + waiting; ++i) {
        AgentSession session;
        session.id = "s" + std::to_string(i);
        session.status = i < working ? AgentStatus::working : AgentStatus::waiting;
        list.push_back(session);
    }
    return list;
}

TEST(PreviewCard, ShowsTheDemoByChoiceOrWhenNothingRunsLive)
{
    struct Case {
        // Empty means that the user has not chosen.
        std::optional<bool> choice;
        size_t live;
        bool demo;
    };
    // Without a choice the live count decides: 0 shows the demo, 2 does not. A choice wins over
    // the count both ways, so false with nothing live still shows the live feed.
    for (const Case& c : {Case{std::nullopt, 0, true}, Case{std::nullopt, 2, false}, Case{true, 2, true},
                          Case{false, 0, false}, Case{false, 3, false}}) {
        EXPECT_EQ(PreviewCard::showsDemo(c.choice, c.live), c.demo)
            << "choice " << (c.choice ? int(*c.choice) : -1) << ", live " << c.live;
    }
}

TEST(PreviewCard, StatusLine)
{
    struct Case {
        std::optional<bool> choice;
        int working, waiting;
        const char* text;
    };
    // The total includes the sessions that wait, so 2 working and 1 waiting read as 3 agents.
    // Singular and plural are settled separately for the two numbers, and the part about waiting
    // is left out at 0. The demo's line ignores live sessions, and it says that nothing is running
    // only when the user did not choose the demo.
    for (const Case& c : {
             Case{std::nullopt, 0, 0, "Demo agents · nothing is running right now"},
             Case{true, 0, 0, "Demo agents"},
             Case{true, 2, 1, "Demo agents"},
             Case{false, 0, 0, "0 agents, live"},
             Case{std::nullopt, 1, 0, "1 agent, live"},
             Case{std::nullopt, 0, 1, "1 agent, live · 1 needs you"},
             Case{std::nullopt, 2, 1, "3 agents, live · 1 needs you"},
             Case{false, 1, 2, "3 agents, live · 2 need you"},
             Case{std::nullopt, 12, 10, "22 agents, live · 10 need you"},
         }) {
        EXPECT_EQ(PreviewCard::statusText(c.choice, sessions(c.working, c.waiting)).toStdString(), c.text);
    }
}

} // namespace
} // namespace qv
