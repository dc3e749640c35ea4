// The desktop's own picture: Plasma's from its applets configuration in a
// scratch home, GNOME's from GSettings, and none on any other desktop, also
// where GNOME's schemas are installed.
#include "app/linux/DesktopWallpaper.h"
#include "app/linux/KeyFile.h"
#include "app/linux/PlasmaDesktopBackground.h"
#include "app/linux/PlasmaWallpaperPackage.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Wallpaper.h"
#include "tests/app/QtEvents.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OwnGSettings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qv::test {
namespace {

// A desktop and a panel as Plasma 5.27 leaves them after the user picked a
// wallpaper, with what may stand for the desktop's Image.
std::string appletsWith(const std::string& imageLine, const std::string& plugin = "org.kde.image")
{
    // The panel comes first and has an Image of its own, so a reader that took the first
    // containment would answer /panel/never.png. The desktop's picture group keeps the name
    // org.kde.image whatever plugin is passed: a slideshow still has an Image in the file, which
    // must not count. The imageLine goes in whole, key included, so that a case can also write the
    // key as Image[$e].
    return "[ActionPlugins][0]\nRightButton;NoModifier=org.kde.contextmenu\n\n"
           "[Containments][2]\nactivityId=\nformfactor=2\nlastScreen=0\nlocation=4\nplugin=org.kde.panel\n"
           "wallpaperplugin=org.kde.image\n\n"
           "[Containments][2][Wallpaper][org.kde.image][General]\nImage=file:///panel/never.png\n\n"
           "[Containments][1]\nactivityId=5f4d-a1\nformfactor=0\nimmutability=1\nlastScreen=0\nlocation=0\n"
           "plugin=org.kde.plasma.folder\nwallpaperplugin=" + plugin + "\n\n"
           "[Containments][1][ConfigDialog]\nDialogHeight=540\n\n"
           "[Containments][1][Wallpaper][org.kde.image][General]\n" + imageLine + "\nSlidePaths=/usr/share/wallpapers/\n";
}

// Gives each test a scratch home with loose pictures, a wallpaper package and two looks, and
// builds readers that see that home alone. Tests then write the configuration files whose effect
// they check.
class DesktopPictureSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are reached through one shared instance, so what an earlier test set would
        // otherwise still be there.
        OwnGSettings::instance().resetAll();
        // GNOME's picture is set throughout: only GNOME may show it.
        OwnGSettings::instance().setText("org.gnome.desktop.background", "picture-uri", "file://" + gnomePicture);
        // The contents are not real pictures. The tests compare paths, so a file only has to exist
        // under the right name.
        home.write("gnome.jpg", "jpeg");
        // The spaces in the name make its three spellings differ: plain, %20 in a URL and \s in a
        // KDE configuration value.
        home.write("Pictures/beach at noon.jpg", "jpeg");
        // Two wide pictures and an upright one, so that picking from the package has to weigh both
        // shape and size.
        for (const char* size : {"1920x1080", "3840x2160", "1080x1920"})
            home.write(std::string("share/wallpapers/Next/contents/images/") + size + ".png", "png");
        // Dark has a single, smaller size. A dark case that answered 3840x2160 would have looked
        // in the light folder.
        home.write("share/wallpapers/Next/contents/images_dark/1920x1080.png", "png");
        // Lies beside the images folder, not in it, and no case expects it as the package's
        // picture.
        home.write("share/wallpapers/Next/contents/screenshot.png", "png");
        home.write("share/wallpapers/Next/metadata.json", "{}");
        // The looks' own defaults, as Plasma installs them.
        home.write("share/plasma/look-and-feel/org.kde.breeze.desktop/contents/defaults",
                   "[kdeglobals][General]\nColorScheme=BreezeLight\n\n[Wallpaper]\nImage=Next\n");
        // This look names its picture by a full path, where the one above gives just a package
        // name that has to be found under wallpapers in a data folder.
        home.write("share/plasma/look-and-feel/org.example.beach.desktop/contents/defaults",
                   "[Wallpaper]\nImage=" + (home / "Pictures/beach at noon.jpg") + "\n");
    }
    // The picture set in SetUp lies in this test's scratch home, so the setting must not outlast
    // it.
    void TearDown() override { OwnGSettings::instance().resetAll(); }

    // Makes a reader with a fixed screen and colour scheme instead of the machine's own. The
    // screen of 2560x1440 matches no picture in the package exactly, so the nearest has to be
    // chosen. No test writes to .local/share, so packages and looks are found only by going on to
    // the second data folder.
    [[nodiscard]] std::unique_ptr<DesktopBackground> plasma(bool dark = false) const
    {
        // The lambda takes dark by value, since it is called after this method has returned.
        return std::make_unique<PlasmaDesktopBackground>(PlasmaDesktopBackground::Surroundings{
            .configFolder = home / ".config",
            .dataFolders = {home / ".local/share", home / "share"},
            .prefersDark = [dark] { return dark; },
            .screen = [] { return std::optional<QSize>(QSize(2560, 1440)); }});
    }
    void writeApplets(const std::string& text) const { home.write(".config/" + std::string(appletsFile), text); }

    static constexpr const char* appletsFile = PlasmaDesktopBackground::appletsFile;
    // Has to stay above gnomePicture: members are initialised in the order of declaration, and
    // that path is built from this folder.
    TempDir home;
    const std::string gnomePicture = home / "gnome.jpg";
    // DesktopWallpaper is handed a pointer to it. As a member of the fixture it outlives every
    // wallpaper made in a test body.
    ManualClock clock;
};

TEST_F(DesktopPictureSources, PlasmasAppletsConfigurationGivesItsPicture)
{
    const std::string beach = home / "Pictures/beach at noon.jpg";
    const std::string package = home / "share/wallpapers/Next";
    struct Case {
        const char* name;
        std::string applets;
        bool dark;
        // Empty where Plasma's settings lead to no usable picture.
        std::optional<std::string> picture;
    };
    // On the 2560x1440 screen, 1920x1080 and 3840x2160 both have the right shape of 16:9, and the
    // larger is expected, as the smaller would have to be scaled up. An empty Image and a missing
    // one both lead to the look's default, but a chosen picture that is gone does not. The last
    // text is given its length of 7 because it starts with a null byte, at which a plain C string
    // would end.
    const std::vector<Case> cases = {
        {"a file URL", appletsWith("Image=file://" + home.path() + "/Pictures/beach%20at%20noon.jpg"), false, beach},
        {"a plain path", appletsWith("Image=" + beach), false, beach},
        {"a path with KDE's escapes", appletsWith("Image[$e]=" + home.path() + "/Pictures/beach\\sat noon.jpg"), false,
         beach},
        {"a wallpaper package: the picture nearest the screen's shape and size", appletsWith("Image=file://" + package + "/"),
         false, package + "/contents/images/3840x2160.png"},
        {"a wallpaper package while dark", appletsWith("Image=" + package), true,
         package + "/contents/images_dark/1920x1080.png"},
        {"no picture chosen: the look's default", appletsWith("Image="), false,
         package + "/contents/images/3840x2160.png"},
        {"no wallpaper settings at all: the look's default",
         "[Containments][1]\nactivityId=a\nplugin=org.kde.plasma.folder\n", false,
         package + "/contents/images/3840x2160.png"},
        {"a slideshow", appletsWith("Image=" + beach, "org.kde.slideshow"), false, std::nullopt},
        {"a picture that is gone", appletsWith("Image=file:///nowhere/gone.jpg"), false, std::nullopt},
        {"a picture on the web", appletsWith("Image=https://example.invalid/a.jpg"), false, std::nullopt},
        {"no desktop containment", "[Containments][2]\nactivityId=\nplugin=org.kde.panel\n", false, std::nullopt},
        {"not a configuration", std::string("\0\xff[[[=\n", 7), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeApplets(c.applets);
        // The reader is a temporary that lives until the comparison is done, so the raw pointer
        // passed here stays valid for the whole call.
        EXPECT_EQ(Background::desktop(home.path(), plasma(c.dark).get()).url, c.picture);
    }
    // The last case left a file that is no configuration. This puts back one with no picture
    // chosen, so that the look decides in the checks below.
    writeApplets(appletsWith("Image="));
    // Until here there was no kdeglobals, and the default came from org.kde.breeze.desktop.
    home.write(".config/kdeglobals", "[KDE]\nLookAndFeelPackage=org.example.beach.desktop\n");
    EXPECT_EQ(plasma()->picturePath(), beach) << "another look's default picture";
    // A look that is named but not found gives no picture; the answer does not fall back to
    // Breeze's default.
    home.write(".config/kdeglobals", "[KDE]\nLookAndFeelPackage=org.example.missing.desktop\n");
    EXPECT_EQ(plasma()->picturePath(), std::nullopt) << "a look that is not installed";
    std::remove((home / ".config/" + appletsFile).c_str());
    EXPECT_EQ(plasma()->picturePath(), std::nullopt) << "no applets configuration";
}

// With several activities and screens, the desktop of the current activity
// on the first screen.
TEST_F(DesktopPictureSources, TheCurrentActivitysDesktopOnTheFirstScreen)
{
    // Containment 3 has the lowest number but is on the second screen, and 12 comes last in the
    // file. Neither the number nor the place in the file is therefore enough to find activity a's
    // desktop on screen 0.
    const std::string applets = "[Containments][7]\nactivityId=b\nlastScreen=0\nplugin=org.kde.plasma.folder\n"
                                "[Containments][7][Wallpaper][org.kde.image][General]\nImage=/b-first.jpg\n"
                                "[Containments][3]\nactivityId=a\nlastScreen=1\nplugin=org.kde.desktopcontainment\n"
                                "[Containments][3][Wallpaper][org.kde.image][General]\nImage=/a-second.jpg\n"
                                "[Containments][12]\nactivityId=a\nlastScreen=0\nplugin=org.kde.plasma.folder\n"
                                "[Containments][12][Wallpaper][org.kde.image][General]\nImage=/a-first.jpg\n";
    const KeyFile config = KeyFile::parse(applets);
    // Activity a has containments 3 and 12, and lastScreen=0 decides for 12. The setting comes
    // back as written: no such file exists, and none is needed at this stage.
    EXPECT_EQ(PlasmaDesktopBackground::imageSetting(config, "a"), "/a-first.jpg");
    EXPECT_EQ(PlasmaDesktopBackground::imageSetting(config, "b"), "/b-first.jpg");
    // Screen 0 leaves containments 7 and 12, and 7 is the lower number.
    EXPECT_EQ(PlasmaDesktopBackground::imageSetting(config, std::nullopt), "/b-first.jpg")
        << "without a known activity, the first desktop Plasma made on the first screen";

    home.write("Pictures/a.jpg", "jpeg");
    home.write("Pictures/b.jpg", "jpeg");
    // The same choice once more, now through the files. Neither desktop names a screen, so the
    // activity alone tells them apart.
    writeApplets("[Containments][1]\nactivityId=a\nplugin=org.kde.plasma.folder\n"
                 "[Containments][1][Wallpaper][org.kde.image][General]\nImage=" + (home / "Pictures/a.jpg") + "\n"
                 "[Containments][2]\nactivityId=b\nplugin=org.kde.plasma.folder\n"
                 "[Containments][2][Wallpaper][org.kde.image][General]\nImage=" + (home / "Pictures/b.jpg") + "\n");
    // The current activity is b, the second in both files, so an answer that simply took the first
    // would give a.jpg.
    home.write(".config/kactivitymanagerdrc", "[activities]\na=Default\nb=Work\n\n[main]\ncurrentActivity=b\n");
    EXPECT_EQ(plasma()->picturePath(), home / "Pictures/b.jpg");
}

TEST_F(DesktopPictureSources, APackagesPictureFitsTheScreen)
{
    // Sizes are read from the file names alone, so nothing has to be on disk. The screenshot's
    // name tells no size, and it must not win while others do.
    const std::vector<std::string> sizes = {"1080x1920.png", "1920x1080.png", "3840x2160.png", "1280x1024.png",
                                            "screenshot.png"};
    struct Case {
        const char* name;
        std::optional<QSize> screen;
        std::optional<std::string> best;
    };
    // Shape counts before size: 1280x1024 has a ratio of 1.25 and gets the picture of that shape
    // although larger ones exist, and the upright screen gets the upright picture. With no screen
    // there is no shape to match, and 3840x2160 has the most pixels.
    for (const Case& c : {Case{"a wide screen of the same size", QSize(1920, 1080), "1920x1080.png"},
                          Case{"a larger wide screen: the larger picture", QSize(2560, 1440), "3840x2160.png"},
                          Case{"a square screen", QSize(1280, 1024), "1280x1024.png"},
                          Case{"an upright screen", QSize(1080, 1920), "1080x1920.png"},
                          Case{"no screen: the largest", std::nullopt, "3840x2160.png"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlasmaWallpaperPackage::bestFit(sizes, c.screen), c.best);
    }
    EXPECT_EQ(PlasmaWallpaperPackage::bestFit({"screenshot.png"}, QSize(1920, 1080)), "screenshot.png")
        << "a picture that tells no size is still a picture";
    // An empty list gives no value, which a caller can tell apart from a name.
    EXPECT_EQ(PlasmaWallpaperPackage::bestFit({}, QSize(1920, 1080)), std::nullopt);
}

TEST_F(DesktopPictureSources, TheKeyFileFormat)
{
    const KeyFile config = KeyFile::parse("# a comment\n"
                                              "[General][$i]\n"
                                              "Name=Plain\n"
                                              "Name[de]=Schlicht\n"
                                              "Padded = \\sspaced\\s \n"
                                              "Escapes=tab\\there\\\\back\\x41\n"
                                              "[Other]\n"
                                              "Name=First\n"
                                              "[General]\n"
                                              "Late=yes\n"
                                              "no equals sign\n");
    // Name[de] comes later in the group, so a parser that dropped the suffix would answer
    // Schlicht.
    EXPECT_EQ(config.value({"General"}, "Name"), "Plain") << "a localised name is not the name";
    // Bare spaces around the value are trimmed before escapes are resolved. The other way round,
    // the spaces written as \s would be lost too.
    EXPECT_EQ(config.value({"General"}, "Padded"), " spaced ");
    EXPECT_EQ(config.value({"General"}, "Escapes"), "tab\there\\backA");
    EXPECT_EQ(config.value({"General"}, "Late"), "yes") << "a group met twice is one group";
    EXPECT_EQ(config.value({"Other"}, "Name"), "First");
    EXPECT_EQ(config.value({"Missing"}, "Name"), std::nullopt);
}

// Which desktop's picture is read follows XDG_CURRENT_DESKTOP alone.
TEST_F(DesktopPictureSources, OnlyTheNamedDesktopsPicture)
{
    struct Case {
        const char* currentDesktop;
        WallpaperDesktop desktop;
    };
    // The variable holds a list separated by colons, and GNOME may stand anywhere in it, as in
    // Budgie:GNOME. Unity counts as GNOME without naming it, while X-Cinnamon does not.
    for (const Case& c : {Case{"GNOME", WallpaperDesktop::gnome}, Case{"ubuntu:GNOME", WallpaperDesktop::gnome},
                          Case{"GNOME-Classic:GNOME", WallpaperDesktop::gnome},
                          Case{"Budgie:GNOME", WallpaperDesktop::gnome}, Case{"Unity", WallpaperDesktop::gnome},
                          Case{"KDE", WallpaperDesktop::plasma}, Case{"X-Cinnamon", WallpaperDesktop::none},
                          Case{"XFCE", WallpaperDesktop::none}, Case{"sway", WallpaperDesktop::none},
                          Case{"", WallpaperDesktop::none}}) {
        SCOPED_TRACE(c.currentDesktop);
        EXPECT_EQ(wallpaperDesktop(c.currentDesktop), c.desktop);
    }

    // From here both desktops have a picture ready, so only the desktop asked for can decide
    // between them.
    writeApplets(appletsWith("Image=" + (home / "Pictures/beach at noon.jpg")));
    // Each call builds a wallpaper, asks it once and drops it, so no answer carries over from one
    // desktop to the next.
    const auto pictureOn = [&](WallpaperDesktop desktop) {
        return DesktopWallpaper(
                   {.desktop = desktop, .clock = &clock, .configFolder = home / ".config", .appearance = nullptr})
            .picturePath();
    };
    EXPECT_EQ(pictureOn(WallpaperDesktop::gnome), gnomePicture);
    EXPECT_EQ(pictureOn(WallpaperDesktop::plasma), home / "Pictures/beach at noon.jpg")
        << "Plasma's own picture, though GNOME's schemas are installed";
    EXPECT_EQ(pictureOn(WallpaperDesktop::none), std::nullopt);
}

// Plasma writes its configuration anew and renames it into place: the change
// is heard, and everything that resolves the wallpaper is told.
TEST_F(DesktopPictureSources, FollowsPlasmasPictureAsItChanges)
{
    (void)application();
    home.write("Pictures/a.jpg", "jpeg");
    home.write("Pictures/b.jpg", "jpeg");
    // Written before the wallpaper is made, so that the loop below replaces an existing file, as
    // Plasma does.
    writeApplets(appletsWith("Image=" + (home / "Pictures/a.jpg")));
    const DesktopWallpaper wallpaper(
        {.desktop = WallpaperDesktop::plasma, .clock = &clock, .configFolder = home / ".config", .appearance = nullptr});
    int told = 0;
    const Signal::Token token = Background::didChange().connect([&] { ++told; });

    // The picture starts as a.jpg, so both rounds are real changes. The second shows that watching
    // goes on after the file was replaced once; a watch tied to the first file alone would end
    // with it.
    for (const char* next : {"Pictures/b.jpg", "Pictures/a.jpg"}) {
        SCOPED_TRACE(next);
        // Compared with the count before, not with an exact number, because one replacement may be
        // reported more than once.
        const int before = told;
        // Written in the same folder, so that the rename stays on one file system and swaps the
        // whole file in a single step.
        home.write(".config/applets.new", appletsWith("Image=file://" + (home / next)));
        ASSERT_EQ(std::rename((home / ".config/applets.new").c_str(), (home / ".config/" + appletsFile).c_str()), 0);
        // The news arrives through the event loop, which has to run before the new path can be
        // checked.
        EXPECT_TRUE(runUntil([&] { return told > before; }));
        EXPECT_EQ(wallpaper.picturePath(), home / next);
    }
    // The signal is shared and outlives this test, while the lambda refers to the local counter.
    Background::didChange().disconnect(token);
}

} // namespace
} // namespace qv::test
