#include "app/linux/GnomeDesktopBackground.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OwnGSettings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class GnomeBackground : public ::testing::Test {
protected:
    // GSettings of the test's own, before the desktop is first asked.
    void SetUp() override { OwnGSettings::instance(); }

    static void set(const char* schema, const char* key, const std::string& value)
    {
        OwnGSettings::instance().setText(schema, key, value);
    }
};

TEST_F(GnomeBackground, ReadsThePictureForTheColourScheme)
{
    ManualClock clock;
    const GnomeDesktopBackground desktop(clock);
    struct Case {
        const char* name;
        std::string light, dark, scheme;
        std::optional<std::string> picture;
    };
    const std::vector<Case> cases = {
        {"nothing set", "", "", "default", std::nullopt},
        {"a file URI", "file:///usr/share/backgrounds/a%20b.jpg", "", "default", "/usr/share/backgrounds/a b.jpg"},
        {"a bare path", "/pictures/c.png", "", "default", "/pictures/c.png"},
        {"dark preferred", "file:///light.jpg", "file:///dark.jpg", "prefer-dark", "/dark.jpg"},
        {"dark preferred, none set", "file:///light.jpg", "", "prefer-dark", "/light.jpg"},
        {"light", "file:///light.jpg", "file:///dark.jpg", "prefer-light", "/light.jpg"},
        {"not a local file", "https://example.invalid/x.jpg", "", "default", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("org.gnome.desktop.background", "picture-uri", c.light);
        set("org.gnome.desktop.background", "picture-uri-dark", c.dark);
        set("org.gnome.desktop.interface", "color-scheme", c.scheme);
        EXPECT_EQ(desktop.picturePath(), c.picture);
        EXPECT_EQ(desktop.currentProvider(), std::nullopt);
    }
}

TEST_F(GnomeBackground, ASlideshowGivesItsCurrentSlide)
{
    const TempDir folder;
    folder.write("slides.xml", "<background><static><duration>60</duration><file>/slide-1.jpg</file></static>"
                               "<static><duration>60</duration><file>/slide-2.jpg</file></static></background>");
    set("org.gnome.desktop.background", "picture-uri", "file://" + (folder / "slides.xml"));
    set("org.gnome.desktop.interface", "color-scheme", "default");
    ManualClock clock;
    EXPECT_EQ(GnomeDesktopBackground(clock).picturePath(), "/slide-1.jpg");
}

} // namespace
} // namespace qv::test
