// The settings page's appearance actions: each writes the whole appearance
// document, also when nothing changed, and the wallpaper imports.
#include "core/store/AppearanceFile.h"
#include "core/store/StateFolder.h"
#include "tests/app/CatalogFixture.h"
#include "tests/app/WallpaperFixture.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/PictureFiles.h"

#include <QMetaObject>

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace qv::test {
namespace {

using ::testing::StartsWith;

// As QML calls it: by name, with the setting's raw word.
void invoke(AppModel& model, const char* action, const QString& word)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&model, action, Q_ARG(QString, word))) << action;
}

void invoke(AppModel& model, const char* action, bool on)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&model, action, Q_ARG(bool, on))) << action;
}

TEST(AppearanceActions, EachSetterWritesTheWholeDocumentEvenWhenUnchanged)
{
    struct Case {
        const char* name;
        std::function<void(AppModel&)> act;
        std::function<void(BackgroundFile&)> expected;
        bool checksDepth;
    };
    const std::vector<Case> cases = {
        {"layout", [](AppModel& m) { invoke(m, "setLayout", QStringLiteral("lyrics")); },
         [](BackgroundFile& b) { b.layout = SaverLayout::lyrics; }, false},
        {"glass", [](AppModel& m) { invoke(m, "setGlass", QStringLiteral("frosted")); },
         [](BackgroundFile& b) { b.glass = GlassLevel::frosted; }, false},
        {"own clock", [](AppModel& m) { invoke(m, "setOwnClock", true); },
         [](BackgroundFile& b) { b.ownClock = true; }, false},
        {"depth", [](AppModel& m) { invoke(m, "setDepth", true); }, [](BackgroundFile& b) { b.depth = true; }, true},
        {"background", [](AppModel& m) { invoke(m, "setBackground", QStringLiteral("desktop")); },
         [](BackgroundFile& b) { b.mode = BackgroundFile::Mode::desktop; }, true},
        // Words the settings do not know change nothing and write nothing.
        {"unknown layout", [](AppModel& m) { invoke(m, "setLayout", QStringLiteral("sideways")); }, {}, false},
        {"unknown glass", [](AppModel& m) { invoke(m, "setGlass", QStringLiteral("")); }, {}, false},
        {"unknown mode", [](AppModel& m) { invoke(m, "setBackground", QStringLiteral("Daily")); }, {}, false},
    };
    const std::string appearance = R"({"mode":"desktop","glass":"clear","layout":"queue","clockFont":"serif"})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app(Wallpapers::options(appearance));
        AppModel& model = app.model();
        // Only a check of the depth sees the desktop's new picture.
        app.desktop.picture = app.home / Wallpapers::otherDesktop;
        BackgroundFile expected = model.background();
        if (c.expected)
            c.expected(expected);
        SignalCount notified(model, &AppModel::backgroundChanged);
        SignalCount written(model, &AppModel::appearanceChanged);
        c.act(model);
        c.act(model);
        const int times = c.expected ? 2 : 0;
        EXPECT_EQ(notified(), times);
        EXPECT_EQ(written(), times);
        EXPECT_EQ(model.background(), expected);
        if (c.expected) {
            EXPECT_EQ(Background::read(app.home.path()), expected);
        }
        EXPECT_EQ(app.depth.jobs.size(), c.checksDepth ? 2u : 1u);
    }
}

TEST(AppearanceActions, TheBackgroundPropertyShowsTheSettingsAsTheirWords)
{
    AppHarness app(Wallpapers::options(R"({"mode":"daily","glass":"balanced","layout":"lyrics","depth":false})"));
    const QVariantMap background = app.model().property("background").toMap();
    EXPECT_EQ(background.value("mode").toString(), "daily");
    EXPECT_EQ(background.value("glass").toString(), "balanced");
    EXPECT_EQ(background.value("layout").toString(), "lyrics");
    EXPECT_EQ(background.value("depth").toBool(), false);
}

class Imports : public ::testing::Test {
protected:
    // The own wallpaper named in background.json; what it becomes.
    [[nodiscard]] std::string imported()
    {
        return app.model().background().imagePath.value_or("");
    }
    [[nodiscard]] std::string copyName()
    {
        return fmt::format("{}/wallpaper-{}", Background::dir(app.home.path()), static_cast<int64_t>(app.clock.now()));
    }
    void expectUnchanged(const BackgroundFile& before, size_t jobs)
    {
        EXPECT_EQ(app.model().background(), before);
        EXPECT_EQ(Background::read(app.home.path()), before);
        EXPECT_EQ(app.depth.jobs.size(), jobs);
    }

    AppHarness app{Wallpapers::options(R"({"mode":"desktop","layout":"queue"})")};
};

TEST_F(Imports, ACatalogueTileBecomesTheOwnPicture)
{
    app.clock.advance(100);
    const QVariantMap item{{"id", "aurora"}, {"title", "Aurora"},
                           {"path", QString::fromStdString(app.home / Wallpapers::daily)}};
    ASSERT_TRUE(QMetaObject::invokeMethod(&app.model(), "useCatalogItem", Q_ARG(QVariantMap, item)));
    EXPECT_EQ(imported(), copyName() + ".png");
    EXPECT_EQ(app.home.read(imported().substr(app.home.path().size() + 1)), app.home.read(Wallpapers::daily));
    const BackgroundFile stored = Background::read(app.home.path());
    EXPECT_EQ(stored.mode, BackgroundFile::Mode::image);
    EXPECT_EQ(stored.imagePath, imported());
    EXPECT_EQ(stored.layout, SaverLayout::queue) << "the rest of the document is kept";
    ASSERT_EQ(app.depth.jobs.size(), 2u);
    EXPECT_EQ(app.depth.jobs[1].path, imported());
}

TEST_F(Imports, ACatalogueTileThatIsGoneChangesNothing)
{
    const BackgroundFile before = app.model().background();
    app.model().useCatalogItem(Catalog::Item{"gone", "Gone", std::nullopt, app.home / ".quorvalent/catalog/gone.png"});
    expectUnchanged(before, 1);
}

TEST_F(Imports, AChosenFileIsImportedOrExplained)
{
    enum Job { none, still, video };
    struct Case {
        const char* name;
        const char* file;                 // under the home
        std::optional<std::string> bytes; // nothing: the file does not exist
        bool asUrl;
        const char* error;                // the start of the text shown, empty when taken
        Job job;
    };
    const std::string png = pictureBytes("PNG").toStdString();
    const std::vector<Case> cases = {
        {"a picture", "Pictures/cat.png", png, false, "", still},
        {"a picture, as the dialog's URL", "Pictures/cat #1.png", png, true, "", still},
        {"a picture with the wrong extension", "Pictures/cat.jpg", png, false, "", still},
        {"a video, never decoded", "Videos/walk.MOV", "not really a movie", false, "", video},
        {"a text named as a picture", "Pictures/notes.jpg", "just some words", false,
         "“notes.jpg” couldn't be opened as a picture.", none},
        {"an empty file", "Pictures/empty.png", "", false, "“empty.png” couldn't be opened as a picture.", none},
        // More than Qt decodes whole by default; the scene decodes it at the size shown.
        {"a 48-megapixel photo", "Pictures/phone.jpg", test::photoJpeg({8000, 6000}).toStdString(), false, "", still},
        {"a few hundred bytes claiming 400 megapixels", "Pictures/bomb.jpg",
         test::progressiveJpegClaiming({20000, 20000}).toStdString(), false,
         "“bomb.jpg” is too large: 20000 × 20000 pixels, more than 250 megapixels.", none},
        {"a video that is gone", "Videos/gone.mp4", std::nullopt, false, "“gone.mp4” couldn't be copied", none},
        {"a picture that is gone", "Pictures/gone.png", std::nullopt, false, "“gone.png” couldn't be opened", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.clock.advance(10);
        if (c.bytes)
            app.home.write(c.file, *c.bytes);
        const BackgroundFile before = app.model().background();
        const size_t jobs = app.depth.jobs.size();
        const std::string path = app.home / c.file;
        const QString chosen = c.asUrl ? QUrl::fromLocalFile(QString::fromStdString(path)).toString()
                                       : QString::fromStdString(path);
        const QString error = app.model().useChosenFile(chosen);
        EXPECT_EQ(app.model().chosenFileError(), error);
        if (c.job == none) {
            EXPECT_THAT(error.toStdString(), StartsWith(c.error));
            expectUnchanged(before, jobs);
            continue;
        }
        EXPECT_EQ(error, QString());
        EXPECT_EQ(imported(), copyName() + path.substr(path.rfind('.')));
        EXPECT_EQ(Background::read(app.home.path()), app.model().background());
        EXPECT_EQ(app.model().background().mode, BackgroundFile::Mode::image);
        ASSERT_EQ(app.depth.jobs.size(), jobs + 1);
        EXPECT_EQ(app.depth.jobs.back().video, c.job == video);
    }
}

// Copying a FIFO would wait for a writer for good, a device would never end:
// neither is read, and the user is told why.
TEST_F(Imports, AChosenFifoOrDeviceIsRefusedUnread)
{
    app.home.makeFolder("Videos");
    app.home.makeFolder("Pictures");
    const FifoWatch video(app.home / "Videos/pipe.mp4");
    const FifoWatch picture(app.home / "Pictures/pipe.jpg");
    app.home.makeFolder("Pictures/album.png");
    const BackgroundFile before = app.model().background();
    for (const std::string& path : {video.path(), picture.path(), app.home / "Pictures/album.png",
                                    std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(app.model().useChosenFile(QString::fromStdString(path)).toStdString(),
                  "“" + lastPathComponent(path) +
                      "” isn't a regular file (it may be a pipe, a device or a folder), so it can't be used as the "
                      "wallpaper.");
        expectUnchanged(before, 1);
    }
    EXPECT_FALSE(video.opened());
    EXPECT_FALSE(picture.opened());
}

TEST_F(Imports, OnlyLocalFilesAreTaken)
{
    const BackgroundFile before = app.model().background();
    for (const char* chosen : {"https://example.com/cat.png", "Pictures/cat.png", ""}) {
        SCOPED_TRACE(chosen);
        EXPECT_EQ(app.model().useChosenFile(chosen).toStdString(),
                  "Only a file on this computer can be used as the wallpaper.");
        expectUnchanged(before, 1);
    }
}

TEST_F(Imports, ATakenFileClearsTheEarlierError)
{
    app.home.write("Pictures/notes.png", "words");
    app.home.write("Pictures/cat.png", pictureBytes("PNG").toStdString());
    SignalCount changes(app.model(), &AppModel::chosenFileErrorChanged);
    EXPECT_NE(app.model().useChosenFile(QString::fromStdString(app.home / "Pictures/notes.png")), QString());
    EXPECT_NE(app.model().chosenFileError(), QString());
    EXPECT_EQ(app.model().useChosenFile(QString::fromStdString(app.home / "Pictures/cat.png")), QString());
    EXPECT_EQ(app.model().chosenFileError(), QString());
    EXPECT_EQ(changes(), 2);
}

TEST(ChooseFileDialog, OffersPicturesAndVideosFromThePicturesFolder)
{
    AppHarness app;
    const AppModel& model = app.model();
    EXPECT_EQ(model.property("chooseFileTitle").toString(), "Choose a Picture or Video");
    const QStringList filters = model.property("chooseFileFilters").toStringList();
    ASSERT_EQ(filters.size(), 3);
    for (const char* pattern : {"*.png", "*.jpg", "*.JPG", "*.mov", "*.MOV", "*.mp4", "*.m4v"})
        EXPECT_TRUE(filters[0].contains(QLatin1String(pattern))) << pattern;
    EXPECT_FALSE(filters[1].contains(QLatin1String("*.mov")));
    EXPECT_FALSE(filters[2].contains(QLatin1String("*.png")));
    EXPECT_TRUE(model.property("chooseFileFolder").toUrl().isLocalFile());
}

} // namespace
} // namespace qv::test
