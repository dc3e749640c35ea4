#include "app/linux/DesktopAwaySignals.h"
#include "core/sys/ALog.h"
#include "tests/app/AppHarness.h"
#include "tests/app/AwayScenarios.h"
#include "tests/app/FakeAwayServices.h"
#include "tests/app/QtBus.h"
#include "tests/app/QtEvents.h"
#include "tests/support/ActivatableScreenSavers.h"
#include "tests/support/FakeDesktopBus.h"

#include <QDBusConnectionInterface>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* ourSession = "c7";

// Handlers that note which one the desktop called, in order.
AwaySignals::Handlers noting(std::vector<std::string>& calls, AwaySignals::Handlers inner = {})
{
    const auto note = [&calls](const char* name, std::function<void()> then) {
        return [&calls, name, then = std::move(then)] {
            calls.emplace_back(name);
            if (then)
                then();
        };
    };
    AwaySignals::Handlers h;
    h.screenSaverStarted = note("screenSaverStarted", inner.screenSaverStarted);
    h.screenSaverStopped = note("screenSaverStopped", inner.screenSaverStopped);
    h.locked = note("locked", inner.locked);
    h.unlocked = note("unlocked", inner.unlocked);
    h.displaysSlept = note("displaysSlept", inner.displaysSlept);
    h.displaysWoke = note("displaysWoke", inner.displaysWoke);
    return h;
}

// Hands the model's handlers to the desktop's signals with a note of every
// call, so a test knows when a report has reached the model.
class NotingAway final : public AwaySignals {
public:
    explicit NotingAway(AwaySignals& inner) : m_inner(inner) {}
    void observe(Handlers handlers) override { m_inner.observe(noting(calls, std::move(handlers))); }
    std::vector<std::string> calls;

private:
    AwaySignals& m_inner;
};

// A session bus and a system bus of the test's own, with the desktop's
// screen savers on the first and logind on the second.
class AwayOnBus : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        std::string why;
        sessionBus = QtBus::start(why);
        if (sessionBus)
            systemBus = QtBus::start(why);
        if (!systemBus)
            GTEST_SKIP() << why;
        savers.emplace(sessionBus->connect("savers"));
        logind.emplace(systemBus->connect("logind"), ourSession, static_cast<uint>(::getpid()));
    }

    // The application's side, on connections of its own, with the lookup of
    // its login session finished.
    DesktopAwaySignals& follow(const QString& sessionId, AwaySignals::Handlers handlers)
    {
        makeSignals(sessionId);
        desktop->observe(std::move(handlers));
        settle();
        return *desktop;
    }

    void makeSignals(const QString& sessionId)
    {
        const QString name = QStringLiteral("app-%1").arg(++m_apps);
        m_app = name;
        desktop.emplace(sessionBus->connect(name), systemBus->connect(name), sessionId, "");
    }

    // Waits for the session lookup, then makes a round trip to each bus on
    // the application's own connections: the daemons have then taken in its
    // subscriptions, and no report sent after this can pass them by.
    void settle()
    {
        ASSERT_TRUE(runUntil([&] { return desktop->sessionSearchEnded(); }));
        (void)sessionBus->connect(m_app).interface()->isServiceRegistered(QStringLiteral("org.example.None"));
        (void)systemBus->connect(m_app).interface()->isServiceRegistered(QStringLiteral("org.example.None"));
    }

    // What the desktop does, through the fakes.
    void act(AwayAct what, bool gnome, bool lockSignals)
    {
        const auto saver = gnome ? FakeScreenSavers::Kind::gnome : FakeScreenSavers::Kind::freedesktop;
        switch (what) {
        case AwayAct::saverStarts: savers->setActive(saver, true); break;
        case AwayAct::saverStops: savers->setActive(saver, false); break;
        case AwayAct::locks: lockSignals ? logind->requestLock() : logind->setLockedHint(true); break;
        case AwayAct::unlocks: lockSignals ? logind->requestUnlock() : logind->setLockedHint(false); break;
        case AwayAct::sleeps: logind->prepareForSleep(true); break;
        case AwayAct::wakes: logind->prepareForSleep(false); break;
        case AwayAct::wait:
        case AwayAct::graceEnds: break;
        }
    }

    std::unique_ptr<QtBus> sessionBus;
    std::unique_ptr<QtBus> systemBus;
    std::optional<FakeScreenSavers> savers;
    std::optional<FakeLogind> logind;
    std::optional<DesktopAwaySignals> desktop;

private:
    int m_apps = 0;
    QString m_app;
};

TEST_F(AwayOnBus, EachDesktopSignalReachesItsHandler)
{
    using Kind = FakeScreenSavers::Kind;
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* handler;
    };
    const std::vector<Case> cases = {
        {"freedesktop saver starts", [&] { savers->setActive(Kind::freedesktop, true); }, "screenSaverStarted"},
        {"freedesktop saver stops", [&] { savers->setActive(Kind::freedesktop, false); }, "screenSaverStopped"},
        {"GNOME saver starts", [&] { savers->setActive(Kind::gnome, true); }, "screenSaverStarted"},
        {"GNOME saver stops", [&] { savers->setActive(Kind::gnome, false); }, "screenSaverStopped"},
        {"Cinnamon saver starts", [&] { savers->setActive(Kind::cinnamon, true); }, "screenSaverStarted"},
        {"Cinnamon saver stops", [&] { savers->setActive(Kind::cinnamon, false); }, "screenSaverStopped"},
        {"MATE saver starts", [&] { savers->setActive(Kind::mate, true); }, "screenSaverStarted"},
        {"MATE saver stops", [&] { savers->setActive(Kind::mate, false); }, "screenSaverStopped"},
        {"LockedHint true", [&] { logind->setLockedHint(true); }, "locked"},
        {"LockedHint false", [&] { logind->setLockedHint(false); }, "unlocked"},
        {"Lock", [&] { logind->requestLock(); }, "locked"},
        {"Unlock", [&] { logind->requestUnlock(); }, "unlocked"},
        {"PrepareForSleep true", [&] { logind->prepareForSleep(true); }, "displaysSlept"},
        {"PrepareForSleep false", [&] { logind->prepareForSleep(false); }, "displaysWoke"},
    };
    std::vector<std::string> calls;
    follow(ourSession, noting(calls));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.send();
        ASSERT_TRUE(runUntil([&] { return !calls.empty(); }));
        EXPECT_THAT(calls, ElementsAre(c.handler));
    }
}

TEST_F(AwayOnBus, OtherChangesOfTheSessionAreNoLock)
{
    std::vector<std::string> calls;
    follow(ourSession, noting(calls));
    logind->setIdleHint(true);
    logind->prepareForSleep(true); // from the same sender, so it comes second
    ASSERT_TRUE(runUntil([&] { return !calls.empty(); }));
    runUntil([] { return false; }, 50);
    EXPECT_THAT(calls, ElementsAre("displaysSlept"));
}

// Our login session is looked up by its id, else by our process.
TEST_F(AwayOnBus, TheLoginSessionIsFoundByIdOrByProcess)
{
    const QString byProcess = QStringLiteral("GetSessionByPID(%1)").arg(::getpid());
    struct Case {
        const char* sessionId;
        QStringList calls;
    };
    const std::vector<Case> cases = {
        {ourSession, {"GetSession(c7)"}},
        {"", {byProcess}},
        {"c99", {"GetSession(c99)", byProcess}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sessionId);
        const qsizetype before = logind->calls().size();
        std::vector<std::string> calls;
        follow(c.sessionId, noting(calls));
        EXPECT_EQ(logind->calls().mid(before), c.calls);
        EXPECT_EQ(desktop->sessionPath(), logind->sessionPath());
        logind->requestLock();
        ASSERT_TRUE(runUntil([&] { return !calls.empty(); }));
        EXPECT_THAT(calls, ElementsAre("locked"));
    }
}

// A desktop without logind still reports its screen saver.
TEST_F(AwayOnBus, WithoutLogindTheScreenSaverStillCounts)
{
    logind.reset();
    std::vector<std::string> calls;
    follow(ourSession, noting(calls));
    EXPECT_TRUE(desktop->sessionPath().isEmpty());
    savers->setActive(FakeScreenSavers::Kind::gnome, true);
    ASSERT_TRUE(runUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("screenSaverStarted"));
}

TEST(AwayWithoutBuses, EachMissingSourceIsLoggedOnceAndNothingFails)
{
    application();
    const auto count = [](const std::string& text) {
        const auto entries = ALog::recent();
        return std::count_if(entries.begin(), entries.end(),
                             [&](const ALog::Entry& e) { return e.message.find(text) != std::string::npos; });
    };
    const auto sessionBefore = count("No session bus");
    const auto systemBefore = count("No system bus");
    const QString nowhere = QStringLiteral("unix:path=/nonexistent/quorvalent-test-bus");
    DesktopAwaySignals desktop(QDBusConnection::connectToBus(nowhere, "away-none-session"),
                               QDBusConnection::connectToBus(nowhere, "away-none-system"), ourSession, "GNOME");
    std::vector<std::string> calls;
    desktop.observe(noting(calls));
    EXPECT_TRUE(desktop.sessionSearchEnded());
    EXPECT_TRUE(desktop.sessionPath().isEmpty());
    EXPECT_EQ(count("No session bus"), sessionBefore + 1);
    EXPECT_EQ(count("No system bus"), systemBefore + 1);
    EXPECT_THAT(calls, IsEmpty());
    QDBusConnection::disconnectFromBus("away-none-session");
    QDBusConnection::disconnectFromBus("away-none-system");
}

// GNOME's screen-saver service quits whenever GNOME Shell restarts and comes
// back only when asked for; until then the shield comes and goes unheard.
// The application has the bus start it, again after each restart, and hears
// the shield through each new one.
TEST(AwayOnGnome, TheShieldIsHeardThroughShellRestarts)
{
    application();
    const ActivatableScreenSavers savers(QV_FAKE_SCREENSAVER, {"org.gnome.ScreenSaver"});
    std::string why;
    const auto sessionBus = QtBus::start(why, savers.folder());
    const auto systemBus = sessionBus ? QtBus::start(why) : nullptr;
    if (!systemBus)
        GTEST_SKIP() << why;
    std::optional<FakeDesktopBus> gnome(std::in_place, Desktop::gnomeShellAlone, sessionBus->address());
    DesktopAwaySignals desktop(sessionBus->connect("app"), systemBus->connect("app"), ourSession, "GNOME");
    std::vector<std::string> calls;
    desktop.observe(noting(calls));

    // The Shell's side: its shield, raised and lowered as idleness would.
    QDBusConnection shell = sessionBus->connect("shell");
    const auto raiseShield = [&](bool up) {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.gnome.Shell.ScreenShield", "/org/gnome/ScreenSaver",
                                           "org.gnome.ScreenSaver", "SetActive");
        call << up;
        ASSERT_EQ(shell.call(call).type(), QDBusMessage::ReplyMessage);
    };
    const auto serviceRuns = [&] {
        return shell.interface()->isServiceRegistered(QStringLiteral("org.gnome.ScreenSaver")).value();
    };
    const auto heard = [&](bool up, const char* handler) {
        calls.clear();
        raiseShield(up);
        ASSERT_TRUE(runUntil([&] { return !calls.empty(); }));
        EXPECT_THAT(calls, ElementsAre(handler));
    };

    ASSERT_TRUE(runUntil(serviceRuns, 20000));
    heard(true, "screenSaverStarted");
    heard(false, "screenSaverStopped");

    gnome.reset();
    ASSERT_TRUE(runUntil([&] { return !serviceRuns(); }));
    gnome.emplace(Desktop::gnomeShellAlone, sessionBus->address());
    ASSERT_TRUE(runUntil(serviceRuns, 20000));
    heard(true, "screenSaverStarted");
    heard(false, "screenSaverStopped");
    EXPECT_EQ(savers.started(), (std::vector<std::string>{"org.gnome.ScreenSaver", "org.gnome.ScreenSaver"}));
}

// The model's comings and goings with the real signals from fake desktops:
// freedesktop's saver and logind's LockedHint, or GNOME's saver and logind's
// Lock and Unlock.
TEST_F(AwayOnBus, ComingsAndGoingsThroughTheDesktop)
{
    for (const bool gnome : {false, true}) {
        SCOPED_TRACE(gnome ? "GNOME saver, Lock and Unlock" : "freedesktop saver, LockedHint");
        for (const AwayScenario& scenario : awayScenarios()) {
            makeSignals(ourSession);
            NotingAway noted(*desktop);
            AppHarness app({.launch = {.noWindow = true}, .away = &noted});
            settle();
            runAwayScenario(scenario, app, [&](AwayAct what) {
                const size_t before = noted.calls.size();
                act(what, gnome, gnome);
                ASSERT_TRUE(runUntil([&] { return noted.calls.size() == before + 1; }));
            });
        }
    }
}

} // namespace
} // namespace qv::test
