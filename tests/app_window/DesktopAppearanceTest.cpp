// The desktop's colour scheme and contrast followed while the application
// runs: from a desktop portal on a bus of the test's own (as Debian 12's,
// with Read only, and as newer ones, with ReadOne), from GNOME's settings in
// memory, and with neither a portal nor a session bus.
#include "app/linux/DesktopAppearance.h"
#include "core/sys/ALog.h"
#include "tests/app/FakeDesktopPortal.h"
#include "tests/app/QtBus.h"
#include "tests/support/OwnGSettings.h"
#include "tests/app_window/WindowTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qv::test {
namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
const QString contrast = QStringLiteral("contrast");

size_t logLinesWith(const std::string& text, size_t from)
{
    const std::vector<ALog::Entry> entries = ALog::recent();
    size_t count = 0;
    for (size_t i = from; i < entries.size(); ++i)
        count += entries[i].message.find(text) != std::string::npos;
    return count;
}

class DesktopAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)windowTestApplication();
        OwnGSettings::instance().resetAll();
        std::string why;
        bus = QtBus::start(why);
        if (!bus)
            GTEST_SKIP() << why;
        logMark = ALog::recent().size();
        QObject::connect(&appearance, &DesktopAppearance::darkChanged, [this] { ++darkChanges; });
        QObject::connect(&appearance, &DesktopAppearance::increasedContrastChanged, [this] { ++contrastChanges; });
    }
    void TearDown() override { OwnGSettings::instance().resetAll(); }

    FakeDesktopPortal& startPortal(uint version)
    {
        portal.emplace(bus->connect(QStringLiteral("portal")), version);
        return *portal;
    }

    // The application's side, with the portal's first answers in; the
    // switches counted from then on.
    void watch()
    {
        appearance.watch(bus->connect(QStringLiteral("app")));
        ASSERT_TRUE(runUntil([&] { return appearance.portalAnswered(); }));
        darkChanges = 0;
        contrastChanges = 0;
    }

    std::unique_ptr<QtBus> bus;
    std::optional<FakeDesktopPortal> portal;
    DesktopAppearance appearance;
    int darkChanges = 0;
    int contrastChanges = 0;
    size_t logMark = 0;
};

class PortalVersions : public DesktopAppearanceTest, public ::testing::WithParamInterface<uint> {};

// GNOME prefers dark all along: the portal, which speaks for KDE as well,
// decides wherever it offers a key.
TEST_P(PortalVersions, FollowsThePortalWhileRunning)
{
    const uint version = GetParam();
    OwnGSettings::instance().setText(gnomeInterfaceSchema, "color-scheme", "prefer-dark");
    FakeDesktopPortal& desktop = startPortal(version);
    desktop.offer(appearanceGroup, colorScheme, 2u);
    // Debian 12's portal offers no contrast.
    if (version >= 2)
        desktop.offer(appearanceGroup, contrast, 0u);
    watch();
    EXPECT_EQ(appearance.reading().portalColorScheme, 2u) << "Read's second wrapping is taken off";
    EXPECT_FALSE(appearance.dark());

    struct Step {
        const char* name;
        QString group, key;
        QVariant value;
        bool dark;
    };
    const Step steps[] = {
        {"dark", appearanceGroup, colorScheme, 1u, true},
        {"no preference", appearanceGroup, colorScheme, 0u, false},
        {"dark again", appearanceGroup, colorScheme, 1u, true},
        // GNOME's portal also announces GNOME's own namespace; here with a
        // value that would read as light.
        {"GNOME's namespace", QStringLiteral("org.gnome.desktop.interface"), colorScheme, 2u, true},
        {"another key", appearanceGroup, QStringLiteral("accent-color"), 2u, true},
        // Were either of the two taken, this would switch back, twice in all.
        {"the same again", appearanceGroup, colorScheme, 1u, true},
        {"light", appearanceGroup, colorScheme, 2u, false},
    };
    int flips = 0;
    bool was = false;
    for (const Step& step : steps) {
        desktop.change(step.group, step.key, step.value);
        flips += step.dark != was;
        was = step.dark;
        EXPECT_TRUE(runUntil([&] { return appearance.dark() == step.dark; })) << step.name;
    }
    EXPECT_EQ(darkChanges, flips) << "each switch announced once";

    if (version >= 2) {
        // The portal's "no preference" holds over GNOME's switch.
        OwnGSettings::instance().setFlag(gnomeA11ySchema, "high-contrast", true);
        desktop.change(appearanceGroup, contrast, 1u);
        EXPECT_TRUE(runUntil([&] { return appearance.increasedContrast(); }));
        desktop.change(appearanceGroup, contrast, 0u);
        EXPECT_TRUE(runUntil([&] { return !appearance.increasedContrast(); }));
    } else {
        OwnGSettings::instance().setFlag(gnomeA11ySchema, "high-contrast", true);
        EXPECT_TRUE(runUntil([&] { return appearance.increasedContrast(); })) << "GNOME's switch, as no portal key";
        OwnGSettings::instance().setFlag(gnomeA11ySchema, "high-contrast", false);
        EXPECT_TRUE(runUntil([&] { return !appearance.increasedContrast(); }));
    }
    EXPECT_EQ(contrastChanges, 2);
    EXPECT_EQ(logLinesWith("No desktop portal", logMark), 0u);
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyAndReadOne, PortalVersions, ::testing::Values(1u, 2u));

// Without a portal GNOME's settings decide, live, and that is logged once.
TEST_F(DesktopAppearanceTest, WithoutAPortalGnomeDecides)
{
    watch();
    EXPECT_FALSE(appearance.dark());
    EXPECT_EQ(logLinesWith("No desktop portal settings on the session bus", logMark), 1u);

    OwnGSettings::instance().setText(gnomeInterfaceSchema, "color-scheme", "prefer-dark");
    EXPECT_TRUE(runUntil([&] { return appearance.dark(); }));
    OwnGSettings::instance().setFlag(gnomeA11ySchema, "high-contrast", true);
    EXPECT_TRUE(runUntil([&] { return appearance.increasedContrast(); }));
    OwnGSettings::instance().setText(gnomeInterfaceSchema, "color-scheme", "prefer-light");
    EXPECT_TRUE(runUntil([&] { return !appearance.dark(); }));

    EXPECT_EQ(logLinesWith("No desktop portal", logMark), 1u);
}

TEST_F(DesktopAppearanceTest, WithoutASessionBusGnomeDecides)
{
    appearance.watch(QDBusConnection(QStringLiteral("qv-no-such-connection")));
    EXPECT_TRUE(appearance.portalAnswered());
    EXPECT_EQ(logLinesWith("No session bus", logMark), 1u);
    OwnGSettings::instance().setText(gnomeInterfaceSchema, "color-scheme", "prefer-dark");
    EXPECT_TRUE(runUntil([&] { return appearance.dark(); }));
}

} // namespace
} // namespace qv::test
