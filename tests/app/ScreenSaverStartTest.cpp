#include "app/linux/ScreenSaver.h"
#include "core/sys/ALog.h"
#include "tests/app/QtBus.h"
#include "tests/app/QtEvents.h"
#include "tests/support/ActivatableScreenSavers.h"
#include "tests/support/FakeDesktopBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace qv::test {
namespace {

const std::string gnomeShell = "org.gnome.ScreenSaver /org/gnome/ScreenSaver";
const std::string kde = "org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver";
const std::string kdeSecond = "org.freedesktop.ScreenSaver /ScreenSaver";

std::vector<std::string> setActiveOn(const std::vector<std::string>& savers)
{
    std::vector<std::string> asked;
    for (const std::string& saver : savers)
        asked.push_back(saver + " SetActive");
    return asked;
}

long long logged(const std::string& text)
{
    const auto entries = ALog::recent();
    return std::count_if(entries.begin(), entries.end(),
                         [&](const ALog::Entry& e) { return e.message.find(text) != std::string::npos; });
}

// The application's side on a bus of the test's own, with a desktop's
// screen savers on it.
class StartScreenSaver : public OnPrivateBus {
protected:
    // Starts it as the menu item does, and waits for the outcome: the name
    // that started it, or empty.
    QString start(const std::string& currentDesktop)
    {
        ScreenSaverStarter starter(bus->connect(QStringLiteral("app-%1").arg(++m_apps)), currentDesktop);
        std::optional<QString> outcome;
        QObject::connect(&starter, &ScreenSaverStarter::finished, [&](const QString& service) { outcome = service; });
        starter.start();
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(QStringLiteral("(no answer)"));
    }

private:
    int m_apps = 0;
};

// GNOME's settings daemon owns the freedesktop name and refuses SetActive
// there: only GNOME Shell's own name starts it. KDE starts it on the
// freedesktop name. Names nobody owns are passed over.
TEST_F(StartScreenSaver, ReachesTheScreenSaverThatWorks)
{
    struct Case {
        const char* name;
        Desktop desktop;
        const char* currentDesktop;
        std::vector<std::string> asked; // SetActive, in order, as the fake saw it
        std::string started;
    };
    const std::vector<Case> cases = {
        {"GNOME", Desktop::gnome, "GNOME", {gnomeShell}, gnomeShell},
        {"GNOME, not named", Desktop::gnome, "", {gnomeShell}, gnomeShell},
        {"GNOME, named KDE", Desktop::gnome, "KDE", {kde, kdeSecond, gnomeShell}, gnomeShell},
        {"KDE", Desktop::kde, "KDE", {kde}, kde},
        {"KDE, not named", Desktop::kde, "", {kde}, kde},
        {"Cinnamon", Desktop::cinnamon, "X-Cinnamon", {"org.cinnamon.ScreenSaver /org/cinnamon/ScreenSaver"},
         "org.cinnamon.ScreenSaver /org/cinnamon/ScreenSaver"},
        {"MATE", Desktop::mate, "MATE", {"org.mate.ScreenSaver /org/mate/ScreenSaver"},
         "org.mate.ScreenSaver /org/mate/ScreenSaver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeDesktopBus desktop(c.desktop, bus->address());
        const QString service = start(c.currentDesktop);
        EXPECT_EQ(service.toStdString(), c.started.substr(0, c.started.find(' ')));
        EXPECT_EQ(desktop.seen().asked, setActiveOn(c.asked));
        EXPECT_EQ(desktop.seen().started, std::vector<std::string>{c.started});
        EXPECT_TRUE(desktop.screenSaverActive());
    }
}

TEST_F(StartScreenSaver, WhereNoneStartsItSaysSoOnce)
{
    const FakeDesktopBus desktop(Desktop::none, bus->address());
    const auto before = logged("No screen saver on this desktop could be started");
    ScreenSaverStarter starter(bus->connect(QStringLiteral("app")), "GNOME");
    int outcomes = 0;
    QObject::connect(&starter, &ScreenSaverStarter::finished, [&](const QString& service) {
        EXPECT_TRUE(service.isEmpty());
        ++outcomes;
    });
    starter.start();
    starter.start();
    ASSERT_TRUE(runUntil([&] { return outcomes == 2; }));
    EXPECT_EQ(logged("No screen saver on this desktop could be started"), before + 1);
    EXPECT_TRUE(desktop.seen().started.empty());
}

TEST(StartScreenSaverWithoutBus, SaysSoOnceAndDoesNothing)
{
    application();
    const auto before = logged("No screen saver on this desktop could be started (no session bus)");
    const QString nowhere = QStringLiteral("unix:path=/nonexistent/quorvalent-test-bus");
    {
        ScreenSaverStarter starter(QDBusConnection::connectToBus(nowhere, "saver-none"), "GNOME");
        int outcomes = 0;
        QObject::connect(&starter, &ScreenSaverStarter::finished, [&](const QString&) { ++outcomes; });
        starter.start();
        starter.start();
        EXPECT_EQ(outcomes, 2);
    }
    EXPECT_EQ(logged("No screen saver on this desktop could be started (no session bus)"), before + 1);
    QDBusConnection::disconnectFromBus("saver-none");
}

// GNOME's screen-saver service quits whenever GNOME Shell restarts and comes
// back only when asked for. The menu item lets the bus start the named
// desktop's own, which brings up the Shell's shield, and never another
// desktop's, even where the named desktop's own cannot start.
TEST(StartScreenSaverNotRunning, TheBusStartsOnlyTheNamedDesktopsOwn)
{
    application();
    const std::string shield = "org.gnome.Shell.ScreenShield /org/gnome/ScreenSaver";
    struct Case {
        const char* name;
        Desktop desktop;
        const char* currentDesktop;
        std::string outcome; // the name that started it, or empty
        std::vector<std::string> startedByTheBus;
        std::vector<std::string> shieldStarted;
    };
    const std::vector<Case> cases = {
        {"GNOME", Desktop::gnomeShellAlone, "GNOME", "org.gnome.ScreenSaver", {"org.gnome.ScreenSaver"}, {shield}},
        {"GNOME, named KDE", Desktop::gnomeShellAlone, "KDE", "", {}, {}},
        {"GNOME without its Shell", Desktop::none, "GNOME", "", {"org.gnome.ScreenSaver"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ActivatableScreenSavers savers(QV_FAKE_SCREENSAVER, {"org.gnome.ScreenSaver", "org.mate.ScreenSaver"});
        std::string why;
        const auto bus = QtBus::start(why, savers.folder());
        if (!bus)
            GTEST_SKIP() << why;
        const FakeDesktopBus desktop(c.desktop, bus->address());
        ScreenSaverStarter starter(bus->connect(QStringLiteral("app")), c.currentDesktop);
        std::optional<QString> outcome;
        QObject::connect(&starter, &ScreenSaverStarter::finished, [&](const QString& service) { outcome = service; });
        starter.start();
        ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->toStdString(), c.outcome);
        EXPECT_EQ(savers.started(), c.startedByTheBus);
        EXPECT_EQ(desktop.seen().started, c.shieldStarted);
        EXPECT_EQ(desktop.screenSaverActive(), !c.shieldStarted.empty());
    }
}

} // namespace
} // namespace qv::test
