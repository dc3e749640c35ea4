// Low Power Mode from power-profiles-daemon, on a system bus of the test's own.
#include "app/linux/PowerProfiles.h"
#include "tests/app/FakePowerProfiles.h"
#include "tests/app/QtBus.h"
#include "tests/app/QtEvents.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::test {
namespace {

// Puts the daemon and the application on separate connections to one private bus, so that answers
// and signals really travel between them. Each change the watcher reports is kept in heard, in
// order.
class PowerProfilesOnBus : public OnPrivateBus {
protected:
    // The application's side, with the daemon's first answer in and its
    // subscription taken in by the bus.
    PowerProfiles& watch()
    {
        watcher.emplace(bus->connect(QStringLiteral("app")), [this](bool on) { heard.push_back(on); });
        // The call after this wait blocks until the bus replies. The bus handles one connection's
        // messages in order, so by then it has also taken in the subscription sent earlier, and no
        // later signal is missed.
        EXPECT_TRUE(runUntil([&] { return watcher->answered(); }));
        (void)bus->connect(QStringLiteral("app")).interface()->isServiceRegistered(QStringLiteral("org.example.None"));
        return *watcher;
    }

    // Optional, so that a test decides whether the daemon starts before the watcher, after it or
    // not at all.
    std::optional<FakePowerProfiles> daemon;
    std::optional<PowerProfiles> watcher;
    std::vector<bool> heard;
};

TEST_F(PowerProfilesOnBus, OnWhileThePowerSaverProfileIsActive)
{
    struct Step {
        const char* profile;
        bool lowPower;
    };
    const Step steps[] = {{"power-saver", true}, {"power-saver", true}, {"balanced", false}, {"performance", false},
                          {"power-saver", true}};
    daemon.emplace(bus->connect(QStringLiteral("daemon")), QStringLiteral("balanced"));
    watch();
    EXPECT_FALSE(watcher->lowPower());
    std::vector<bool> expected;
    for (const Step& step : steps) {
        daemon->setActiveProfile(QString::fromLatin1(step.profile));
        // Returns at once where the state already fits, as for the second power-saver.
        EXPECT_TRUE(runUntil([&] { return watcher->lowPower() == step.lowPower; })) << step.profile;
        // Only a change is added, so the five steps give on, off, on.
        if (expected.empty() || expected.back() != step.lowPower)
            expected.push_back(step.lowPower);
    }
    EXPECT_EQ(heard, expected) << "each change heard once";
}

TEST_F(PowerProfilesOnBus, TheFirstAnswerCounts)
{
    daemon.emplace(bus->connect(QStringLiteral("daemon")), QStringLiteral("power-saver"));
    watch();
    EXPECT_TRUE(watcher->lowPower());
    // Off is the state before any answer, so a daemon that is already saving power is reported as
    // one change.
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST_F(PowerProfilesOnBus, OtherPropertiesAndInterfacesAreNotTheProfile)
{
    daemon.emplace(bus->connect(QStringLiteral("daemon")), QStringLiteral("balanced"));
    watch();
    // Both announcements carry the value power-saver, but one has the wrong property and the other
    // the wrong interface.
    daemon->announce(QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("PerformanceDegraded"),
                     QStringLiteral("power-saver"));
    daemon->announce(QStringLiteral("org.example.Other"), QStringLiteral("ActiveProfile"),
                     QStringLiteral("power-saver"));
    daemon->setActiveProfile(QStringLiteral("performance"));
    // Nothing is expected to happen, so there is no condition to wait for. The loop runs to its
    // limit to let a wrong report arrive.
    runUntil([] { return false; }, 300);
    EXPECT_FALSE(watcher->lowPower());
    EXPECT_TRUE(heard.empty());
}

TEST_F(PowerProfilesOnBus, WithoutTheDaemonOffUntilItStarts)
{
    // This also shows that a missing daemon counts as answered; otherwise the wait in watch()
    // would fail.
    watch();
    EXPECT_FALSE(watcher->lowPower());
    EXPECT_TRUE(heard.empty());

    daemon.emplace(bus->connect(QStringLiteral("daemon")), QStringLiteral("balanced"));
    daemon->setActiveProfile(QStringLiteral("power-saver"));
    EXPECT_TRUE(runUntil([&] { return watcher->lowPower(); })) << "a daemon started later is heard";
}

TEST(PowerProfiles, WithoutASystemBusOff)
{
    application();
    // No connection was opened under this name, so it is not connected. The answer must be there
    // at once, without the event loop, and a call to the handler fails the test.
    PowerProfiles watcher(QDBusConnection(QStringLiteral("no-such-connection")), [](bool) { FAIL(); });
    EXPECT_TRUE(watcher.answered());
    EXPECT_FALSE(watcher.lowPower());
}

} // namespace
} // namespace qv::test
