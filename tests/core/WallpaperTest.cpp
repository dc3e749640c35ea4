#include "core/store/AppearanceFile.h"
#include "core/store/Catalog.h"
#include "core/store/Wallpaper.h"
#include "core/sys/Files.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace qv {
namespace {

using Background::DesktopPicture;
using std::nullopt;

const std::string defaultPicture(Background::defaultDesktopPicture);

TEST(DesktopClassification, LiveProvidersStillPicturesAndTheDefault)
{
    const struct {
        std::optional<std::string> provider;
        std::optional<std::string> picture;
        bool pictureIsFile;
        DesktopPicture expected;
    } cases[] = {
        // A live provider while the desktop reports the default picture or none.
        {"com.apple.wallpaper.choice.sequoia", defaultPicture, true, {nullopt, "Sequoia"}},
        {"com.apple.wallpaper.choice.sequoia", nullopt, false, {nullopt, "Sequoia"}},
        {"com.example.Aerial.camelCase", defaultPicture, false, {nullopt, "CamelCase"}},
        {"com.apple.wallpaper.choice.sequoia.", defaultPicture, true, {nullopt, "Sequoia"}}, // empty pieces dropped
        {"...", defaultPicture, true, {nullopt, "Live wallpaper"}},
        {"", nullopt, false, {nullopt, "Live wallpaper"}},
        // The system's own moving default shows as the default picture, unchecked.
        {"com.apple.wallpaper.choice.TAHOE-day", defaultPicture, false, {defaultPicture, nullopt}},
        {"com.apple.wallpaper.choice.default", defaultPicture, true, {defaultPicture, nullopt}},
        {"com.apple.wallpaper.choice.default", nullopt, false, {nullopt, nullopt}},
        {"x.defaults", nullopt, false, {nullopt, "Defaults"}},
        // Names in any script: the first character is upper-cased, "tahoe" found in any case.
        {"com.apple.wallpaper.choice.été", defaultPicture, true, {nullopt, "Été"}},
        {"com.apple.wallpaper.choice.ñandú", nullopt, false, {nullopt, "Ñandú"}},
        {"com.apple.wallpaper.choice.ωκεανός", nullopt, false, {nullopt, "Ωκεανός"}},
        {"com.apple.wallpaper.choice.Lac Tahoé", nullopt, false, {nullopt, "Lac Tahoé"}},
        {"com.apple.wallpaper.choice.ÉTÉ TAHOE", defaultPicture, true, {defaultPicture, nullopt}},
        // A picture other than the default wins over any provider.
        {"com.apple.wallpaper.choice.sequoia", "/pics/sea.jpg", true, {"/pics/sea.jpg", nullopt}},
        {"com.apple.wallpaper.choice.sequoia", "/pics/gone.jpg", false, {nullopt, nullopt}},
        // Still-picture providers and no provider: the picture when it is a file.
        {"com.apple.wallpaper.choice.image", defaultPicture, true, {defaultPicture, nullopt}},
        {"com.apple.wallpaper.choice.image", "/pics/folder", false, {nullopt, nullopt}},
        {nullopt, "/pics/sea.jpg", true, {"/pics/sea.jpg", nullopt}},
        {nullopt, nullopt, false, {nullopt, nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Background::classifyDesktop(c.provider, c.picture, c.pictureIsFile), c.expected)
            << c.provider.value_or("(none)") << " / " << c.picture.value_or("(none)");
    }
}

class Wallpaper : public ::testing::Test {
protected:
    void writeAppearance(const BackgroundFile& file) { Background::write(home.path(), file); }
    std::optional<std::string> resolved() { return Background::resolvedPath(home.path(), clock, &desktop); }

    test::TempDir home;
    test::ManualClock clock{1'772'600'000.5};
    test::FakeDesktop desktop;
};

TEST_F(Wallpaper, DesktopFallsBackToTheLastSeenLiveName)
{
    home.write("pics/sea.jpg", "jpeg");
    home.makeFolder("pics/folder");
    desktop.picture = home / "pics/sea.jpg";
    EXPECT_EQ(Background::desktop(home.path(), &desktop), (DesktopPicture{home / "pics/sea.jpg", nullopt}));
    desktop.picture = home / "pics/folder";
    EXPECT_EQ(Background::desktop(home.path(), &desktop), DesktopPicture{});

    // With no provider from the desktop, the name the application saw last
    // stands for it.
    desktop.picture.reset();
    BackgroundFile file;
    file.desktopLive = "Sequoia Sunrise";
    writeAppearance(file);
    EXPECT_EQ(Background::providerForLiveName("Sequoia Sunrise"), "com.apple.wallpaper.choice.sequoia sunrise");
    EXPECT_EQ(Background::desktop(home.path(), &desktop), (DesktopPicture{nullopt, "Sequoia sunrise"}));
    EXPECT_EQ(Background::desktop(home.path(), nullptr), (DesktopPicture{nullopt, "Sequoia sunrise"}));
    desktop.provider = "com.apple.wallpaper.choice.image";
    EXPECT_EQ(Background::desktop(home.path(), &desktop), DesktopPicture{});

    // A name in another script comes back as it was shown.
    desktop.provider.reset();
    file.desktopLive = "Été Indien";
    writeAppearance(file);
    EXPECT_EQ(Background::providerForLiveName("Été Indien"), "com.apple.wallpaper.choice.été indien");
    EXPECT_EQ(Background::desktop(home.path(), &desktop), (DesktopPicture{nullopt, "Été indien"}));
}

TEST_F(Wallpaper, ModesFallBackToTheDesktopPicture)
{
    home.write("pics/sea.jpg", "jpeg");
    desktop.picture = home / "pics/sea.jpg";
    EXPECT_EQ(resolved(), home / "pics/sea.jpg"); // no document: mode desktop

    BackgroundFile file;
    file.mode = BackgroundFile::Mode::image;
    file.imagePath = home / "own.mov";
    writeAppearance(file);
    EXPECT_EQ(resolved(), home / "pics/sea.jpg"); // the own picture was deleted
    home.write("own.mov", "video");
    EXPECT_EQ(resolved(), home / "own.mov");

    file.mode = BackgroundFile::Mode::daily;
    writeAppearance(file);
    EXPECT_EQ(resolved(), home / "pics/sea.jpg"); // no catalogue
    home.write(".quorvalent/catalog/a.jpg", "jpeg");
    Catalog::write(home.path(), {{{"a", "A", nullopt, Catalog::folder(home.path()) + "/a.jpg"}}, 1});
    EXPECT_EQ(resolved(), Catalog::folder(home.path()) + "/a.jpg");

    file.mode = BackgroundFile::Mode::black;
    writeAppearance(file);
    EXPECT_EQ(resolved(), nullopt);

    // A live wallpaper resolves to the dark background.
    file.mode = BackgroundFile::Mode::desktop;
    writeAppearance(file);
    desktop.picture = defaultPicture;
    desktop.provider = "com.apple.wallpaper.choice.sequoia";
    EXPECT_EQ(resolved(), nullopt);
    desktop.provider = "com.apple.wallpaper.choice.tahoe";
    EXPECT_EQ(resolved(), defaultPicture);
}

std::vector<std::string> wallpaperCopies(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("wallpaper-"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Wallpaper, ImportCopiesAndRemovesOlderCopiesOneByOne)
{
    const std::string stateFolder = home / ".quorvalent";
    home.write("Photo.JPG", "first");
    home.write("outside/keep.png", "not ours");
    home.write(".quorvalent/wallpaper-5.png", "old");
    home.write(".quorvalent/wallpaper-6.d/inner.png", "a folder is never removed");
    ASSERT_EQ(::symlink((home / "outside/keep.png").c_str(), (stateFolder + "/wallpaper-7.png").c_str()), 0);

    const auto copy = Background::importImage(home.path(), clock, home / "Photo.JPG");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, stateFolder + "/wallpaper-1772600000.JPG"); // whole seconds, case kept
    EXPECT_EQ(home.read(".quorvalent/wallpaper-1772600000.JPG"), "first");
    // The link itself went, not what it pointed to; the folder stayed whole.
    EXPECT_EQ(wallpaperCopies(stateFolder), (std::vector<std::string>{"wallpaper-1772600000.JPG", "wallpaper-6.d"}));
    EXPECT_EQ(home.read("outside/keep.png"), "not ours");
    EXPECT_EQ(home.read(".quorvalent/wallpaper-6.d/inner.png"), "a folder is never removed");

    // A second file with the same extension within the same second fails
    // and leaves the first copy alone.
    home.write("other.JPG", "second");
    EXPECT_EQ(Background::importImage(home.path(), clock, home / "other.JPG"), nullopt);
    EXPECT_EQ(home.read(".quorvalent/wallpaper-1772600000.JPG"), "first");

    // Without an extension the copy is an "img".
    clock.advance(1);
    home.write("noext", "third");
    EXPECT_EQ(Background::importImage(home.path(), clock, home / "noext"), stateFolder + "/wallpaper-1772600001.img");
    EXPECT_EQ(wallpaperCopies(stateFolder), (std::vector<std::string>{"wallpaper-1772600001.img", "wallpaper-6.d"}));
}

TEST_F(Wallpaper, ImportOfWhatCannotBeCopiedKeepsTheOldCopy)
{
    home.write(".quorvalent/wallpaper-5.png", "old");
    home.makeFolder("a-folder.png");
    EXPECT_EQ(Background::importImage(home.path(), clock, home / "missing.png"), nullopt);
    EXPECT_EQ(Background::importImage(home.path(), clock, home / "a-folder.png"), nullopt);
    EXPECT_EQ(wallpaperCopies(home / ".quorvalent"), std::vector<std::string>{"wallpaper-5.png"});

    // Into a state folder that does not exist yet.
    test::TempDir fresh;
    fresh.write("pic.heic", "x");
    EXPECT_EQ(Background::importImage(fresh.path(), clock, fresh / "pic.heic"),
              fresh / ".quorvalent/wallpaper-1772600000.heic");
}

TEST(VideoExtensions, AnyLetterCaseOfTheThree)
{
    const struct {
        const char* path;
        bool video;
    } cases[] = {{"/a/b.mov", true},  {"/a/b.MP4", true},     {"/a/b.M4v", true},   {"/a/b.png", false},
                 {"/a/mov", false},   {"/a.mov/b.png", false}, {"/a/.mov", false},   {"/a/b.mov.jpg", false},
                 {"/a/b.heic", false}, {"b.mp4", true}};
    for (const auto& c : cases)
        EXPECT_EQ(Background::isVideo(c.path), c.video) << c.path;
    EXPECT_EQ(Background::videoExtensions(), (std::set<std::string, std::less<>>{"mov", "mp4", "m4v"}));
}

} // namespace
} // namespace qv
