#include "tests/app/AwayScenarios.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace qv::test {

namespace {

using A = AwayAct;

AgentSession waitingSession(const std::string& id, double at)
{
    AgentSession session = workingSession(id, at);
    session.status = AgentStatus::waiting;
    session.attention = "Allow rm -rf build?";
    return session;
}

} // namespace

const std::vector<AwayScenario>& awayScenarios()
{
    // act, seconds, then after it: away, locked, recaps shown
    static const std::vector<AwayScenario> scenarios = {
        {"screen saver, then lock; the saver stops while locked; unlock",
         {{A::saverStarts, 0, true, false, 0},
          {A::locks, 0, true, true, 0},
          {A::wait, 120, true, true, 0},
          {A::saverStops, 0, true, true, 0},
          {A::graceEnds, 0, true, true, 0},
          {A::unlocks, 0, false, false, 1}}},
        {"screen saver without a lock",
         {{A::saverStarts, 0, true, false, 0},
          {A::wait, 120, true, false, 0},
          {A::saverStops, 0, true, false, 0},
          {A::graceEnds, 0, false, false, 1}}},
        {"lock and unlock",
         {{A::locks, 0, true, true, 0}, {A::wait, 61, true, true, 0}, {A::unlocks, 0, false, false, 1}}},
        {"displays sleep and wake",
         {{A::sleeps, 0, true, false, 0},
          {A::wait, 300, true, false, 0},
          {A::wakes, 0, true, false, 0},
          {A::graceEnds, 0, false, false, 1}}},
        {"wake while locked, then unlock",
         {{A::locks, 0, true, true, 0},
          {A::sleeps, 0, true, true, 0},
          {A::wait, 100, true, true, 0},
          {A::wakes, 0, true, true, 0},
          {A::graceEnds, 0, true, true, 0},
          {A::unlocks, 0, false, false, 1}}},
        {"back after exactly 60 s: no recap",
         {{A::saverStarts, 0, true, false, 0},
          {A::wait, 60, true, false, 0},
          {A::saverStops, 0, true, false, 0},
          {A::graceEnds, 0, false, false, 0}}},
        {"back after 61 s",
         {{A::saverStarts, 0, true, false, 0},
          {A::wait, 61, true, false, 0},
          {A::saverStops, 0, true, false, 0},
          {A::graceEnds, 0, false, false, 1}}},
        {"unlock with no away period running",
         {{A::unlocks, 0, false, false, 0}, {A::wait, 600, false, false, 0}, {A::unlocks, 0, false, false, 0}}},
    };
    return scenarios;
}

void runAwayScenario(const AwayScenario& scenario, AppHarness& app, const std::function<void(AwayAct)>& report)
{
    SCOPED_TRACE(scenario.name);
    app.report({waitingSession("w", app.clock.now() + 31)});
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        const AwayStep& step = scenario.steps[i];
        SCOPED_TRACE(fmt::format("step {}", i + 1));
        if (step.act == AwayAct::wait)
            app.clock.advance(step.seconds);
        else if (step.act == AwayAct::graceEnds)
            app.scheduler.fire();
        else
            report(step.act);
        EXPECT_EQ(app.model().awayAt().has_value(), step.away);
        EXPECT_EQ(app.feed().awaySince().has_value(), step.away);
        EXPECT_EQ(app.model().locked(), step.locked);
        ASSERT_EQ(app.windows.recaps.size(), step.recaps);
    }
    if (app.windows.recaps.empty())
        return;
    const Recap& recap = app.windows.recaps.back();
    ASSERT_EQ(recap.waiting.size(), 1u);
    EXPECT_EQ(recap.waiting.front().id, "w");
    EXPECT_GT(recap.awayFor, 60);
}

} // namespace qv::test
