#include "scene/logic/PlayerCard.h"
#include "scene/logic/StatusTint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr double now = 1'700'000'000;

std::vector<AgentTodo> todos(std::initializer_list<const char*> states)
{
    std::vector<AgentTodo> list;
    int n = 0;
    for (const char* state : states)
        list.push_back({"Todo " + std::to_string(++n), state});
    return list;
}

struct ActionCase {
    const char* name;
    AgentSession session;
    std::string line;
};

AgentSession session(AgentStatus status, std::string verb = {}, std::string object = {})
{
    AgentSession s;
    s.id = "s";
    s.status = status;
    s.actionVerb = std::move(verb);
    s.actionObject = std::move(object);
    s.turnStartedAt = now - 100;
    s.updatedAt = now;
    return s;
}

template <typename F>
AgentSession with(AgentSession s, F change)
{
    change(s);
    return s;
}

TEST(PlayerCardActionLine, ByStatus)
{
    const std::vector<ActionCase> cases = {
        {"working: verb and object", session(AgentStatus::working, "Editing", "main.cpp"), "Editing main.cpp"},
        {"working: verb alone", session(AgentStatus::working, "Thinking"), "Thinking"},
        {"working: object alone", session(AgentStatus::working, "", "main.cpp"), "main.cpp"},
        {"working: nothing", session(AgentStatus::working), "Working"},
        {"working: todo in progress, no verb",
         with(session(AgentStatus::working, "", "main.cpp"),
              [](AgentSession& s) { s.todos = todos({"completed", "in_progress", "pending"}); }),
         "Todo 2"},
        {"working: a verb wins over the todo",
         with(session(AgentStatus::working, "Reading", "notes.md"),
              [](AgentSession& s) { s.todos = todos({"in_progress"}); }),
         "Reading notes.md"},
        {"working: todos but none in progress", with(session(AgentStatus::working),
                                                     [](AgentSession& s) { s.todos = todos({"completed"}); }),
         "Working"},
        {"waiting with a question", with(session(AgentStatus::waiting, "Wants to run", "ls"),
                                         [](AgentSession& s) { s.attention = "Needs your approval to run ls"; }),
         "Needs your approval to run ls"},
        {"waiting without one", session(AgentStatus::waiting, "Wants to run", "ls"), "Needs your approval"},
        {"paused", session(AgentStatus::paused, "Editing", "x"), "Paused"},
        {"idle", session(AgentStatus::idle, "Editing", "x"), "Idle"},
        {"done 3 minutes ago after a 42 s turn", with(session(AgentStatus::done),
                                                      [](AgentSession& s) {
                                                          s.endedAt = now - 180;
                                                          s.turnStartedAt = now - 222;
                                                      }),
         "Finished 3m ago \u00b7 took 42s"},
        {"done 4 s ago: just now", with(session(AgentStatus::done),
                                        [](AgentSession& s) {
                                            s.endedAt = now - 4;
                                            s.turnStartedAt = now - 46;
                                        }),
         "Finished just now \u00b7 took 42s"},
        {"done 9.9 s ago truncates to 9: just now", with(session(AgentStatus::done),
                                                         [](AgentSession& s) {
                                                             s.endedAt = now - 9.9;
                                                             s.turnStartedAt = now - 3909.9;
                                                         }),
         "Finished just now \u00b7 took 1h 5m"},
        {"done without endedAt: updatedAt is the end", with(session(AgentStatus::done),
                                                            [](AgentSession& s) {
                                                                s.updatedAt = now - 12;
                                                                s.turnStartedAt = now - 72;
                                                            }),
         "Finished 12s ago \u00b7 took 1m"},
        {"done in the future: just now and no negative time", with(session(AgentStatus::done),
                                                                   [](AgentSession& s) {
                                                                       s.endedAt = now + 30;
                                                                       s.turnStartedAt = now + 60;
                                                                   }),
         "Finished just now \u00b7 took 0s"},
    };
    for (const ActionCase& c : cases)
        EXPECT_EQ(PlayerCard::actionLine(c.session, now), c.line) << c.name;
}

TEST(PlayerCardActionLine, ColourAndShadow)
{
    EXPECT_EQ(PlayerCard::actionLineColor(session(AgentStatus::waiting)), StatusTint::amber);
    for (const AgentStatus status : {AgentStatus::working, AgentStatus::paused, AgentStatus::done, AgentStatus::idle})
        EXPECT_EQ(PlayerCard::actionLineColor(session(status)), Rgba::white(0.55)) << statusWord(status);
    EXPECT_DOUBLE_EQ(PlayerCard::contentShadowOpacity(GlassLevel::clear), 0.35);
    EXPECT_DOUBLE_EQ(PlayerCard::contentShadowOpacity(GlassLevel::balanced), 0.18);
    EXPECT_DOUBLE_EQ(PlayerCard::contentShadowOpacity(GlassLevel::frosted), 0.18);
}

struct ControlsCase {
    const char* name;
    AgentStatus status;
    bool stream;
    int64_t index, count;
    std::optional<std::string> toggle; // the toggle's symbol; none: the check mark
    bool steps;
    std::string counter;
    double streamOpacity;
};

TEST(PlayerCardControls, ByStatusAndCount)
{
    const std::vector<ControlsCase> cases = {
        {"one working session", AgentStatus::working, true, 0, 1, "pause.fill", false, "", 0.8},
        {"waiting, second of five", AgentStatus::waiting, true, 1, 5, "pause.fill", true, "2/5", 0.8},
        {"paused, no stream", AgentStatus::paused, false, 2, 3, "play.fill", true, "3/3", 0.35},
        {"idle", AgentStatus::idle, false, 0, 2, "play.fill", true, "1/2", 0.35},
        {"done: the check mark, not a button", AgentStatus::done, true, 0, 1, std::nullopt, false, "", 0.8},
        {"no sessions counted", AgentStatus::working, false, 0, 0, "pause.fill", false, "", 0.35},
        {"ten and more", AgentStatus::working, true, 11, 12, "pause.fill", true, "12/12", 0.8},
    };
    for (const ControlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        AgentSession s = session(c.status);
        if (c.stream)
            s.stream = {{"Hello.", now, 0}};
        const PlayerCard::Controls row = PlayerCard::controls(s, c.index, c.count);
        EXPECT_DOUBLE_EQ(row.streamOpacity, c.streamOpacity);
        EXPECT_EQ(row.counter, c.counter);
        EXPECT_EQ(row.checkmark, !c.toggle.has_value());
        if (c.toggle) {
            ASSERT_TRUE(row.toggle);
            EXPECT_EQ(row.toggle->symbol, *c.toggle);
            EXPECT_DOUBLE_EQ(row.toggle->size, 30);
            EXPECT_TRUE(row.toggle->enabled);
        } else {
            EXPECT_FALSE(row.toggle);
        }
        ASSERT_EQ(row.previous.has_value(), c.steps);
        ASSERT_EQ(row.next.has_value(), c.steps);
        if (c.steps) {
            EXPECT_EQ(*row.previous, (PlayerCard::Control{"backward.fill", 22, true}));
            EXPECT_EQ(*row.next, (PlayerCard::Control{"forward.fill", 22, true}));
        }
    }
}

TEST(PlayerCardControls, ButtonOpacityFollowsEnabled)
{
    EXPECT_DOUBLE_EQ((PlayerCard::Control{"play.fill", 30, true}).opacity(), 0.95);
    EXPECT_DOUBLE_EQ((PlayerCard::Control{"play.fill", 30, false}).opacity(), 0.3);
}

} // namespace
} // namespace qv
