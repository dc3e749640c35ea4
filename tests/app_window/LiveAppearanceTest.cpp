// The windows follow the desktop while they are open: the settings window's
// palette switches with the colour scheme, and increased contrast reaches the
// glass of the settings card's scene and of the preview window. The desktop
// is a portal on a bus of the test's own, answering as Debian 12's (Read
// only, no contrast) or a newer one (ReadOne, contrast). With QV_SHOTS_DIR
// set, the window is saved there after each switch as settings-dark.png and
// settings-light.png.
#include "app/linux/DesktopAppearance.h"
#include "app/windows/ControlsStyle.h"
#include "scene/qt/items/GlassSurface.h"
#include "tests/app/FakeDesktopPortal.h"
#include "tests/app/QtBus.h"
#include "tests/support/OwnGSettings.h"
#include "tests/app_window/SettingsHarness.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace qv::test {
namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");

bool isDark(const QColor& color)
{
    return color.lightness() < 128;
}

void collectGlass(QQuickItem* item, std::vector<GlassSurface*>& found)
{
    if (auto* glass = qobject_cast<GlassSurface*>(item))
        found.push_back(glass);
    for (QQuickItem* child : item->childItems())
        collectGlass(child, found);
}

std::vector<GlassSurface*> glassIn(const QQuickWindow* window)
{
    std::vector<GlassSurface*> found;
    if (window)
        collectGlass(window->contentItem(), found);
    return found;
}

// Whether the window shows glass and all of it is drawn at that contrast.
bool allGlassAt(const QQuickWindow* window, bool increased)
{
    const std::vector<GlassSurface*> glass = glassIn(window);
    return !glass.empty() && std::all_of(glass.begin(), glass.end(), [increased](const GlassSurface* surface) {
        return surface->increasedContrast() == increased;
    });
}

class LiveAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OwnGSettings::instance().resetAll();
        std::string why;
        bus = QtBus::start(why);
        if (!bus)
            GTEST_SKIP() << why;
    }
    void TearDown() override
    {
        OwnGSettings::instance().resetAll();
        QGuiApplication::setPalette(palette);
    }

    // The desktop's portal, light and at standard contrast, and the windows
    // following it as the application wires them.
    FakeDesktopPortal& startDesktop(uint version)
    {
        portal.emplace(bus->connect(QStringLiteral("portal")), version);
        portal->offer(appearanceGroup, QStringLiteral("color-scheme"), 2u);
        if (version >= 2)
            portal->offer(appearanceGroup, QStringLiteral("contrast"), 0u);
        appearance.watch(bus->connect(QStringLiteral("app")));
        EXPECT_TRUE(runUntil([&] { return appearance.portalAnswered(); }));
        ControlsStyle::followColorScheme(appearance);
        h.settings->setAppearance(&appearance);
        h.preview->setAppearance(&appearance);
        return *portal;
    }

    [[nodiscard]] QColor statusColour() const
    {
        const QQuickItem* status = h.item(QStringLiteral("statusText"));
        return status ? status->property("color").value<QColor>() : QColor();
    }

    // The window's look as the user sees it: its background and a text on it.
    [[nodiscard]] bool looksDark(bool dark) const
    {
        return isDark(h.window()->color()) == dark && isDark(statusColour()) != dark;
    }

    void saveShot(const char* name) const
    {
        const char* folder = std::getenv("QV_SHOTS_DIR");
        if (!folder)
            return;
        h.settle();
        QTest::qWait(300); // the card's scene fades its wallpaper in
        h.window()->grabWindow().save(QString::fromStdString(std::string(folder) + "/settings-" + name + ".png"));
    }

    SettingsHarness h; // first: the application object
    // The other tests keep the application's own palette.
    QPalette palette = QGuiApplication::palette();
    std::unique_ptr<QtBus> bus;
    std::optional<FakeDesktopPortal> portal;
    DesktopAppearance appearance;
};

TEST_F(LiveAppearanceTest, TheSettingsWindowSwitchesWithTheColourSchemeWhileOpen)
{
    FakeDesktopPortal& desktop = startDesktop(1);
    ASSERT_TRUE(h.show());
    ASSERT_TRUE(h.item(QStringLiteral("statusText")));
    EXPECT_TRUE(looksDark(false));
    const QColor lightStatus = statusColour();

    // Qt takes in the subscription to the portal's changes a moment after the
    // application asked: the first switch is announced until it is heard.
    ASSERT_TRUE(runUntil([&] {
        desktop.change(appearanceGroup, QStringLiteral("color-scheme"), 1u);
        return appearance.dark();
    }));
    ASSERT_TRUE(runUntil([&] { return looksDark(true); })) << "dark while open";
    EXPECT_TRUE(h.window()->isVisible());
    EXPECT_EQ(h.settings->window(), h.window()) << "the same window, recoloured";
    saveShot("dark");

    desktop.change(appearanceGroup, QStringLiteral("color-scheme"), 2u);
    ASSERT_TRUE(runUntil([&] { return looksDark(false); })) << "light again";
    EXPECT_EQ(statusColour(), lightStatus) << "the same colours as before the switch";
    saveShot("light");
}

// The other page's controls follow as well, and a window opened while the
// desktop is dark opens dark.
TEST_F(LiveAppearanceTest, OpensInTheSchemeOfTheMomentOnEitherPage)
{
    FakeDesktopPortal& desktop = startDesktop(2);
    ASSERT_TRUE(runUntil([&] {
        desktop.change(appearanceGroup, QStringLiteral("color-scheme"), 1u);
        return appearance.dark();
    }));
    h.settings->setPage(QStringLiteral("behavior"));
    ASSERT_TRUE(h.show());
    EXPECT_TRUE(looksDark(true));
    desktop.change(appearanceGroup, QStringLiteral("color-scheme"), 0u);
    EXPECT_TRUE(runUntil([&] { return looksDark(false); }));
}

TEST_F(LiveAppearanceTest, IncreasedContrastReachesTheCardAndThePreview)
{
    FakeDesktopPortal& desktop = startDesktop(2);
    ASSERT_TRUE(h.show());
    h.settings->openFullScreen();
    QQuickWindow* preview = h.preview->window();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(runUntil([&] { return preview->isExposed(); }));
    ASSERT_TRUE(runUntil([&] { return allGlassAt(h.window(), false) && allGlassAt(preview, false); }))
        << "both scenes show glass at standard contrast";

    ASSERT_TRUE(runUntil([&] {
        desktop.change(appearanceGroup, QStringLiteral("contrast"), 1u);
        return appearance.increasedContrast();
    }));
    EXPECT_TRUE(runUntil([&] { return allGlassAt(h.window(), true); })) << "the settings card";
    EXPECT_TRUE(runUntil([&] { return allGlassAt(preview, true); })) << "the preview window";

    desktop.change(appearanceGroup, QStringLiteral("contrast"), 0u);
    EXPECT_TRUE(runUntil([&] { return allGlassAt(h.window(), false) && allGlassAt(preview, false); }));
}

// Debian 12's portal offers no contrast: GNOME's own switch decides.
TEST_F(LiveAppearanceTest, GnomesHighContrastWhereThePortalHasNone)
{
    startDesktop(1);
    ASSERT_TRUE(h.show());
    ASSERT_TRUE(runUntil([&] { return allGlassAt(h.window(), false); }));
    OwnGSettings::instance().setFlag(gnomeA11ySchema, "high-contrast", true);
    EXPECT_TRUE(runUntil([&] { return allGlassAt(h.window(), true); }));
}

} // namespace
} // namespace qv::test
