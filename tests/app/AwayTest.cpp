#include "tests/app/AppHarness.h"
#include "tests/app/AwayScenarios.h"
#include "core/sys/ALog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each desktop report straight to the handler the model installed.
void callHandler(AppHarness& app, AwayAct act)
{
    const AwaySignals::Handlers& h = app.away.handlers;
    switch (act) {
    case AwayAct::saverStarts: h.screenSaverStarted(); break;
    case AwayAct::saverStops: h.screenSaverStopped(); break;
    case AwayAct::locks: h.locked(); break;
    case AwayAct::unlocks: h.unlocked(); break;
    case AwayAct::sleeps: h.displaysSlept(); break;
    case AwayAct::wakes: h.displaysWoke(); break;
    case AwayAct::wait:
    case AwayAct::graceEnds: break;
    }
}

// The log's lines of away periods since the mark was made.
class LogMark {
public:
    [[nodiscard]] std::vector<std::string> awayLines() const
    {
        const std::vector<ALog::Entry> entries = ALog::recent();
        std::vector<std::string> lines;
        for (size_t i = std::min(m_at, entries.size()); i < entries.size(); ++i)
            if (entries[i].message.starts_with("Away") || entries[i].message.starts_with("Back after"))
                lines.push_back(entries[i].message);
        return lines;
    }

private:
    size_t m_at = ALog::recent().size();
};

TEST(Away, ComingsAndGoings)
{
    for (const AwayScenario& scenario : awayScenarios()) {
        AppHarness app({.launch = {.noWindow = true}});
        runAwayScenario(scenario, app, [&](AwayAct act) { callHandler(app, act); });
    }
}

AgentSession finishedSession(const std::string& id, double endedAt)
{
    AgentSession session = workingSession(id, endedAt);
    session.status = AgentStatus::done;
    session.endedAt = endedAt;
    return session;
}

// The recap on return: only after more than a minute, only with the setting
// on, and only when something finished or waits. The away period ends either way.
TEST(Away, ReturnShowsARecapOnlyWhenThereIsSomethingToTell)
{
    struct Case {
        const char* name;
        double awayFor;
        bool recapOnReturn;
        bool oneFinishes;
        bool oneWaits;
        bool recap;
        const char* logged; // the return's line
    };
    const std::vector<Case> cases = {
        {"a finished session after 61 s", 61, true, true, false, true,
         "Back after 61 s (the screen unlocked): the recap is shown"},
        {"a finished session after exactly 60 s", 60, true, true, false, false,
         "Back after 60 s (the screen unlocked): no recap, away a minute or less"},
        {"nothing finished, nothing waits", 3600, true, false, false, false,
         "Back after 3600 s (the screen unlocked): no recap, nothing finished and nothing waits"},
        {"a waiting session alone", 61, true, false, true, true,
         "Back after 61 s (the screen unlocked): the recap is shown"},
        {"the setting off", 3600, false, true, true, false,
         "Back after 3600 s (the screen unlocked): no recap, the recap on return is off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogMark mark;
        AppHarness app({.launch = {.noWindow = true}});
        app.model().setRecapOnReturn(c.recapOnReturn);
        const double start = app.clock.now() + 31;
        std::vector<AgentSession> before = {workingSession("runs", start), workingSession("ends", start)};
        if (c.oneWaits) {
            before.push_back(workingSession("asks", start));
            before.back().status = AgentStatus::waiting;
        }
        app.report(before);
        const double leftAt = app.clock.now();
        app.away.handlers.locked();
        if (c.oneFinishes) {
            before[1] = finishedSession("ends", app.clock.now() + 31);
            app.report(before);
        }
        app.clock.set(leftAt + c.awayFor);
        app.away.handlers.unlocked();

        EXPECT_FALSE(app.model().awayAt());
        EXPECT_FALSE(app.feed().awaySince());
        EXPECT_THAT(mark.awayLines(), ElementsAre("Away: the screen locked", c.logged));
        ASSERT_EQ(app.windows.recaps.size(), c.recap ? 1u : 0u);
        if (!c.recap)
            continue;
        const Recap& recap = app.windows.recaps.front();
        EXPECT_EQ(recap.awayFor, c.awayFor);
        EXPECT_EQ(recap.finished.size(), c.oneFinishes ? 1u : 0u);
        EXPECT_EQ(recap.waiting.size(), c.oneWaits ? 1u : 0u);
        EXPECT_EQ(recap.working, c.oneFinishes ? 1 : 2);
    }
}

TEST(Away, TheReturnWaitsForALockScreenToReportIn)
{
    AppHarness app({.launch = {.noWindow = true}});
    app.away.handlers.screenSaverStarted();
    app.clearLog();
    app.away.handlers.screenSaverStopped();
    EXPECT_THAT(app.log(), ElementsAre("scheduler.repeat(1.5)"));
    EXPECT_TRUE(app.model().awayAt());
}

// Each report of a return schedules its own check; the later ones find the
// away period over.
TEST(Away, TwoReturnsEndOnePeriod)
{
    AppHarness app({.launch = {.noWindow = true}});
    AgentSession waiting = workingSession("w", app.clock.now() + 31);
    waiting.status = AgentStatus::waiting;
    app.report({waiting});
    app.away.handlers.displaysSlept();
    app.clock.advance(600);
    app.away.handlers.displaysWoke();
    app.away.handlers.screenSaverStopped();
    app.scheduler.fire();
    EXPECT_FALSE(app.model().awayAt());
    EXPECT_EQ(app.windows.recaps.size(), 1u);
    app.scheduler.fire();
    EXPECT_EQ(app.windows.recaps.size(), 1u);
}

TEST(Away, ASecondLeaveKeepsTheFirstStart)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double start = app.clock.now();
    app.away.handlers.screenSaverStarted();
    app.clock.advance(30);
    app.away.handlers.locked();
    app.away.handlers.displaysSlept();
    EXPECT_EQ(app.model().awayAt(), start);
    EXPECT_EQ(app.feed().awaySince(), start);
}

TEST(Away, ARecapStillOpenClosesWhenTheNextPeriodStarts)
{
    AppHarness app({.launch = {.noWindow = true}});
    app.clearLog();
    app.away.handlers.locked();
    EXPECT_EQ(std::count(app.log().begin(), app.log().end(), "windows.closeRecap"), 1);
    app.away.handlers.screenSaverStarted();
    EXPECT_EQ(std::count(app.log().begin(), app.log().end(), "windows.closeRecap"), 1);
}

TEST(Away, ADemoFeedNeverGoesAwayButTheLockIsFollowed)
{
    AppHarness app({.launch = {.demo = true, .noWindow = true}});
    app.away.handlers.screenSaverStarted();
    app.away.handlers.displaysSlept();
    EXPECT_FALSE(app.model().awayAt());
    app.away.handlers.locked();
    EXPECT_TRUE(app.model().locked());
    EXPECT_FALSE(app.model().awayAt());
    app.clock.advance(3600);
    app.away.handlers.unlocked();
    EXPECT_FALSE(app.model().locked());
    EXPECT_THAT(app.windows.recaps, IsEmpty());
}

// The desktops report one change on several buses (a lock by logind's hint
// and its signal, the screen saver on GNOME's name and freedesktop's): the
// log has one line when a period starts, naming what started it, and one
// when it ends, naming what ended it; a demo feed's never-periods none.
TEST(Away, OneLineWhenAPeriodStartsAndOneWhenItEnds)
{
    const LogMark mark;
    AppHarness app({.launch = {.noWindow = true}});
    AgentSession waiting = workingSession("w", app.clock.now() + 31);
    waiting.status = AgentStatus::waiting;
    app.report({waiting});
    app.away.handlers.screenSaverStarted();
    app.away.handlers.screenSaverStarted();
    app.away.handlers.locked();
    app.away.handlers.locked();
    app.clock.advance(90);
    app.away.handlers.screenSaverStopped();
    app.away.handlers.screenSaverStopped();
    app.scheduler.fire(); // still locked: the period goes on
    EXPECT_THAT(mark.awayLines(), ElementsAre("Away: the screen saver started"));
    app.away.handlers.unlocked();
    app.away.handlers.unlocked();
    EXPECT_THAT(mark.awayLines(), ElementsAre("Away: the screen saver started",
                                              "Back after 90 s (the screen unlocked): the recap is shown"));

    app.away.handlers.displaysSlept();
    app.clock.advance(3);
    app.away.handlers.displaysWoke();
    app.scheduler.fire();
    EXPECT_THAT(mark.awayLines(),
                ElementsAre("Away: the screen saver started", "Back after 90 s (the screen unlocked): the recap is shown",
                            "Away: the system went to sleep",
                            "Back after 3 s (the system woke): no recap, away a minute or less"));

    const LogMark demoMark;
    AppHarness demo({.launch = {.demo = true, .noWindow = true}});
    demo.away.handlers.locked();
    demo.away.handlers.unlocked();
    EXPECT_THAT(demoMark.awayLines(), IsEmpty());
}

TEST(Away, ObservedFieldsNotifyOnChangeOnly)
{
    AppHarness app({.launch = {.noWindow = true}});
    int awayChanges = 0;
    int lockChanges = 0;
    QObject::connect(&app.model(), &AppModel::awayAtChanged, [&] { ++awayChanges; });
    QObject::connect(&app.model(), &AppModel::lockedChanged, [&] { ++lockChanges; });
    app.away.handlers.locked();
    app.away.handlers.locked();
    app.away.handlers.screenSaverStarted();
    EXPECT_EQ(awayChanges, 1);
    EXPECT_EQ(lockChanges, 1);
    app.away.handlers.unlocked();
    app.away.handlers.unlocked();
    EXPECT_EQ(awayChanges, 2);
    EXPECT_EQ(lockChanges, 2);
}

// The desktop's registrations outlive the model; its reports then do nothing.
TEST(Away, ReportsAfterTheModelIsGoneAreIgnored)
{
    AwaySignals::Handlers handlers;
    {
        AppHarness app({.launch = {.noWindow = true}});
        handlers = app.away.handlers;
        handlers.screenSaverStarted();
        handlers.screenSaverStopped(); // a return pending when the model goes
    }
    ASSERT_EQ(AppModel::current(), nullptr);
    handlers.locked();
    handlers.unlocked();
    handlers.displaysWoke();
}

} // namespace
} // namespace qv::test
