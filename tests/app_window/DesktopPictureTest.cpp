// GNOME's desktop picture followed while the settings window is open: the
// picker's Desktop tile and the wallpaper the scene draws take the new
// picture, and its dark variant when the colour scheme switches, at once
// rather than at the feed's next look (the test's clock never ticks).
#include "app/linux/DesktopWallpaper.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/support/OwnGSettings.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/QuickItems.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class DesktopPictureTest : public ::testing::Test {
protected:
    DesktopPictureTest()
    {
        for (const char* name : {"light.jpg", "dark.jpg", "other.jpg"})
            pictures.write(name, photoJpeg(QSize(320, 200)).toStdString());
        gnome("org.gnome.desktop.background", "picture-uri", "file://" + (pictures / "light.jpg"));
        gnome("org.gnome.desktop.background", "picture-uri-dark", "file://" + (pictures / "dark.jpg"));
    }
    ~DesktopPictureTest() override { OwnGSettings::instance().resetAll(); }

    static void gnome(const char* schema, const char* key, const std::string& value)
    {
        OwnGSettings::instance().setText(schema, key, value);
    }

    // The file the Desktop tile shows once its thumbnail has loaded, if any.
    [[nodiscard]] QString desktopTile() const
    {
        QQuickItem* thumbnail = itemNamed(h.item(QStringLiteral("tile-Desktop")), QStringLiteral("thumbnail"));
        if (!thumbnail || !thumbnail->property("loaded").toBool())
            return {};
        return thumbnail->property("path").toString();
    }
    [[nodiscard]] std::optional<std::string> sceneWallpaper() { return h.app.feed().backgroundPath(); }

    // Both show the picture, the scene without a tick of the feed.
    [[nodiscard]] bool bothShow(const std::string& name)
    {
        const std::string path = pictures / name;
        return runUntil([&] { return desktopTile() == QString::fromStdString(path) && sceneWallpaper() == path; });
    }

    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    bool schemas = (OwnGSettings::instance().resetAll(), true);
    TempDir pictures;
    ManualClock clock;
    DesktopWallpaper wallpaper{{.desktop = WallpaperDesktop::gnome, .clock = &clock}};
    SettingsHarness h{{.launch = {.noWindow = true}, .desktop = &wallpaper}};
};

TEST_F(DesktopPictureTest, TheDesktopTileAndTheSceneFollowGnomesPicture)
{
    ASSERT_TRUE(h.show());
    ASSERT_TRUE(bothShow("light.jpg"));
    const int64_t ticks = h.app.feed().tickCount();

    gnome("org.gnome.desktop.background", "picture-uri", "file://" + (pictures / "other.jpg"));
    EXPECT_TRUE(bothShow("other.jpg")) << "a new picture";

    gnome("org.gnome.desktop.interface", "color-scheme", "prefer-dark");
    EXPECT_TRUE(bothShow("dark.jpg")) << "the dark variant";

    gnome("org.gnome.desktop.interface", "color-scheme", "default");
    EXPECT_TRUE(bothShow("other.jpg")) << "back to light";
    EXPECT_EQ(h.app.feed().tickCount(), ticks) << "no tick of the feed brought it";
}

} // namespace
} // namespace qv::test
