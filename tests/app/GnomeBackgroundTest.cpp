#include "app/linux/GnomeDesktopBackground.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace qv::test {
namespace {

// The two GNOME schemas the lookup reads, as small as they can be.
const char* const schemas = R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-uri-dark" type="s"><default>''</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="s"><default>'default'</default></key>
  </schema>
</schemalist>)";

class GnomeBackground : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GSettings reads its schemas once per process, so they are set up
        // before anything in this process asks for one.
        folder = new TempDir;
        folder->write("schemas/test.gschema.xml", schemas);
        const std::string compile = "glib-compile-schemas " + (*folder / "schemas");
        ASSERT_EQ(std::system(compile.c_str()), 0);
        ::setenv("GSETTINGS_SCHEMA_DIR", (*folder / "schemas").c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static void set(const char* schema, const char* key, const std::string& value)
    {
        GSettings* settings = g_settings_new(schema);
        g_settings_set_string(settings, key, value.c_str());
        g_object_unref(settings);
    }

    static TempDir* folder;
};

TempDir* GnomeBackground::folder = nullptr;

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
    folder->write("slides.xml", "<background><static><duration>60</duration><file>/slide-1.jpg</file></static>"
                                "<static><duration>60</duration><file>/slide-2.jpg</file></static></background>");
    set("org.gnome.desktop.background", "picture-uri", "file://" + (*folder / "slides.xml"));
    set("org.gnome.desktop.interface", "color-scheme", "default");
    ManualClock clock;
    EXPECT_EQ(GnomeDesktopBackground(clock).picturePath(), "/slide-1.jpg");
}

} // namespace
} // namespace qv::test
