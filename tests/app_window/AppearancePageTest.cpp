// The Appearance page in the settings window, used as a person would: the
// layout cards, the glass, clock and depth controls and the background
// picker write background.json through the model, the page shows the saved
// values, and the preview card's scene follows. A file that cannot be used
// shows its reason in red under the picker.
#include "app/wallpaper/CatalogStore.h"
#include "app/wallpaper/Thumbnails.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Catalog.h"
#include "tests/app_window/SampleCatalog.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/support/QuickItems.h"

#include <QFile>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <filesystem>
#include <functional>

namespace qv::test {
namespace {

class AppearancePageTest : public ::testing::Test {
protected:
    AppearancePageTest() { EXPECT_TRUE(h.show()); }

    [[nodiscard]] BackgroundFile stored() const { return Background::read(h.app.home.path()); }

    // The scene in the preview card and what its model and feed say.
    [[nodiscard]] QObject* cardScene() const
    {
        QQuickItem* loader = h.item(QStringLiteral("cardScene"));
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    [[nodiscard]] QString sceneLayout() const
    {
        QObject* scene = cardScene();
        QObject* model = scene ? scene->property("model").value<QObject*>() : nullptr;
        return model ? model->property("layout").toString() : QString();
    }
    [[nodiscard]] QVariant cardFeed(const char* property) const { return h.settings->feed()->property(property); }

    [[nodiscard]] QString caption(const char* row) const
    {
        QQuickItem* text = itemNamed(h.item(QString::fromLatin1(row)), QStringLiteral("caption"));
        return text ? text->property("text").toString() : QString();
    }
    [[nodiscard]] QQuickItem* tile(const QString& title) const
    {
        return h.item(QStringLiteral("tile-") + title);
    }
    void scrollTo(QQuickItem* item) const
    {
        auto* flickable = h.item(QStringLiteral("scroller"))->property("contentItem").value<QQuickItem*>();
        auto* content = flickable->property("contentItem").value<QQuickItem*>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 40;
        const qreal most = std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height());
        flickable->setProperty("contentY", std::clamp(top, 0.0, most));
        h.settle();
    }
    void clickInView(QQuickItem* item) const
    {
        scrollTo(item);
        h.click(item);
    }

    SettingsHarness h{{.launch = {.noWindow = true}}, fillSampleCatalog};
};

TEST_F(AppearancePageTest, AnUnsetAppearanceShowsItsDefaults)
{
    EXPECT_TRUE(h.item("layoutCard-classic")->property("selected").toBool());
    EXPECT_FALSE(h.item("layoutCard-lyrics")->property("selected").toBool());
    EXPECT_EQ(h.item("glassPicker")->property("currentIndex").toInt(), 0) << "Clear";
    EXPECT_EQ(h.item("clockPicker")->property("currentIndex").toInt(), 0) << "the system's clock";
    EXPECT_EQ(caption("clockRow"), "The lock screen's own clock.");
    EXPECT_TRUE(h.item("depthSwitch")->property("checked").toBool());
}

TEST_F(AppearancePageTest, LayoutCardsSaveTheLayoutAndTheCardFollows)
{
    for (const char* layout : {"lyrics", "queue", "classic"}) {
        SCOPED_TRACE(layout);
        clickInView(h.item(QStringLiteral("layoutCard-") + layout));
        EXPECT_EQ(stored().layout, layoutFromRaw(layout));
        EXPECT_TRUE(h.item(QStringLiteral("layoutCard-") + layout)->property("selected").toBool());
        EXPECT_TRUE(runUntil([&] { return sceneLayout() == layout; })) << sceneLayout().toStdString();
    }
}

TEST_F(AppearancePageTest, GlassClockAndDepthControlsSaveAndExplain)
{
    clickInView(h.item("glassPicker"));
    h.chooseSegment("glassPicker", "Frosted");
    EXPECT_EQ(stored().glass, GlassLevel::frosted);
    EXPECT_EQ(h.item("glassPicker")->property("currentIndex").toInt(), 2);
    EXPECT_TRUE(runUntil([&] { return cardFeed("glass").toString() == "frosted"; }))
        << cardFeed("glass").toString().toStdString();

    // The desktop's lock screen never draws this scene: no second clock to
    // warn of, and no link to settings that could not change that.
    h.chooseSegment("clockPicker", "Quorvalent");
    EXPECT_EQ(stored().ownClock, true);
    EXPECT_FALSE(h.app.model().systemClockOnSaver());
    EXPECT_EQ(caption("clockRow"), "Quorvalent draws the clock, so the depth effect can use it.");
    EXPECT_EQ(h.item("clockLink"), nullptr);
    h.chooseSegment("clockPicker", "System");
    EXPECT_EQ(stored().ownClock, false);
    EXPECT_EQ(caption("clockRow"), "The lock screen's own clock.");

    clickInView(h.item("depthSwitch"));
    EXPECT_EQ(stored().depth, false);
    EXPECT_FALSE(h.item("depthSwitch")->property("checked").toBool());
    EXPECT_EQ(caption("depthRow"), "The wallpaper's subject steps in front of the clock or title.");
}

TEST_F(AppearancePageTest, TheLookControlsEndAtOneTrailingEdge)
{
    QQuickItem* page = h.item("page");
    QQuickItem* depth = h.item("depthSwitch");
    ASSERT_TRUE(page && depth);
    const auto right = [&](QQuickItem* drawn) { return drawn->mapRectToItem(page, drawn->boundingRect()).right(); };
    const qreal edge = right(h.item("glassPicker"));
    EXPECT_NEAR(right(h.item("clockPicker")), edge, 1.0);
    // A switch's box is wider than what it draws: its indicator is what the eye lines up.
    EXPECT_NEAR(right(depth->property("indicator").value<QQuickItem*>()), edge, 1.0);
}

TEST_F(AppearancePageTest, ThePickerOffersTheDesktopDailyDarkAndTheCatalogue)
{
    for (const char* title : {"Desktop", "Daily", "Dark", "Morning Coffee", "Chelsea the Cat", "Astronaut",
                              "Deep Field", "Choose…"})
        EXPECT_TRUE(tile(QString::fromUtf8(title)) && tile(QString::fromUtf8(title))->isVisible()) << title;
    EXPECT_FALSE(tile("Your picture") && tile("Your picture")->isVisible()) << "no own picture yet";
    EXPECT_TRUE(tile("Desktop")->property("selected").toBool());
    EXPECT_EQ(tile("Morning Coffee")->property("help").toString(), "Morning Coffee · Rachel Michetti");
    EXPECT_EQ(tile("Deep Field")->property("help").toString(), "Deep Field");
    for (const char* title : {"Daily", "Astronaut"})
        EXPECT_TRUE(runUntil([&] { return itemNamed(tile(title), "thumbnail")->property("loaded").toBool(); }))
            << title << "'s thumbnail loads";
}

// Catalogue tiles take their thumbnails from the catalogue store's own
// cache, decoded off the main thread; only the desktop, daily and own tiles
// fill the picker's cache of local files.
TEST(BackgroundPickerThumbnails, CatalogueTilesKeepToTheCatalogueCache)
{
    SettingsHarness h{{.launch = {.noWindow = true}}, fillSampleCatalog};
    ASSERT_TRUE(h.show());
    QQuickItem* daily = itemNamed(h.item(QStringLiteral("tile-Daily")), QStringLiteral("thumbnail"));
    ASSERT_TRUE(daily);
    ASSERT_TRUE(runUntil([&] { return daily->property("loaded").toBool(); }));
    const QString dailyPath = daily->property("path").toString();

    QStringList others;
    for (const QVariant& item : h.catalog->itemList()) {
        const QString path = item.toMap().value(QStringLiteral("path")).toString();
        if (path != dailyPath)
            others << path;
    }
    ASSERT_EQ(others.size(), 3);
    for (const char* title : {"Morning Coffee", "Chelsea the Cat", "Astronaut", "Deep Field"}) {
        QQuickItem* thumbnail = itemNamed(h.item(QStringLiteral("tile-") + QString::fromUtf8(title)), "thumbnail");
        EXPECT_TRUE(runUntil([&] { return thumbnail->property("loaded").toBool(); })) << title;
    }
    for (const QString& path : others) {
        EXPECT_TRUE(CatalogStore::thumbnails().cached(path).has_value()) << path.toStdString();
        EXPECT_FALSE(Thumbnails::shared().cached(path).has_value()) << path.toStdString();
    }
}

// Cards tint their fill under the pointer, tiles raise their border; the
// chosen one keeps its accent.
TEST_F(AppearancePageTest, HoverMarksWhatIsNotChosen)
{
    const auto fillAlpha = [](QQuickItem* rect) { return double(rect->property("color").value<QColor>().alphaF()); };
    const auto borderAlpha = [](QQuickItem* rect) {
        QObject* pen = rect->property("border").value<QObject*>();
        return pen ? double(pen->property("color").value<QColor>().alphaF()) : -1.0;
    };
    const auto cardBackground = [&](const char* layout) {
        return h.item(QStringLiteral("layoutCard-") + layout)->property("background").value<QQuickItem*>();
    };
    const auto tileBorder = [&](const char* title) { return itemNamed(tile(title), QStringLiteral("border")); };
    struct Case {
        const char* name;
        QQuickItem* item;
        QQuickItem* shown;
        std::function<double(QQuickItem*)> alpha;
        double resting, hovering;
    };
    for (const Case& c : {Case{"card", h.item("layoutCard-lyrics"), cardBackground("lyrics"), fillAlpha, 0.0, 0.05},
                          Case{"chosen card", h.item("layoutCard-classic"), cardBackground("classic"), fillAlpha, 0.0,
                               0.0},
                          Case{"tile", tile("Dark"), tileBorder("Dark"), borderAlpha, 0.12, 0.3},
                          Case{"chosen tile", tile("Desktop"), tileBorder("Desktop"), borderAlpha, 1.0, 1.0}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.item && c.shown);
        scrollTo(c.item);
        QTest::mouseMove(h.window(), QPoint(2, h.window()->height() - 2));
        h.settle();
        EXPECT_NEAR(c.alpha(c.shown), c.resting, 0.01);
        QTest::mouseMove(h.window(), c.item->mapToScene(QPointF(c.item->width() / 2, c.item->height() / 2)).toPoint());
        EXPECT_TRUE(runUntil([&] { return c.item->property("hovered").toBool(); }, 2000));
        EXPECT_NEAR(c.alpha(c.shown), c.hovering, 0.01);
    }
}

TEST_F(AppearancePageTest, PickerTilesSaveTheWallpaperAndTheCardShowsIt)
{
    clickInView(tile("Dark"));
    EXPECT_EQ(stored().mode, BackgroundFile::Mode::black);
    EXPECT_TRUE(tile("Dark")->property("selected").toBool());
    EXPECT_FALSE(tile("Desktop")->property("selected").toBool());
    EXPECT_TRUE(runUntil([&] { return cardFeed("backgroundPath").toString().isEmpty(); }));

    clickInView(tile("Chelsea the Cat"));
    const BackgroundFile saved = stored();
    EXPECT_EQ(saved.mode, BackgroundFile::Mode::image);
    ASSERT_TRUE(saved.imagePath);
    EXPECT_NE(*saved.imagePath, Catalog::folder(h.app.home.path()) + "/chelsea.png") << "a copy of its own";
    ASSERT_TRUE(runUntil([&] { return tile("Your picture") && tile("Your picture")->isVisible(); }));
    EXPECT_TRUE(tile("Your picture")->property("selected").toBool());
    EXPECT_FALSE(tile("Chelsea the Cat")->property("selected").toBool()) << "catalogue tiles are never selected";
    EXPECT_TRUE(runUntil([&] { return cardFeed("backgroundPath").toString().toStdString() == *saved.imagePath; }))
        << cardFeed("backgroundPath").toString().toStdString();

    clickInView(tile("Daily"));
    EXPECT_EQ(stored().mode, BackgroundFile::Mode::daily);
    EXPECT_TRUE(tile("Daily")->property("selected").toBool());
}

TEST_F(AppearancePageTest, AFileThatIsNoPictureShowsItsReasonInRed)
{
    const std::string broken = h.app.home / "holiday.jpg";
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    // What the file dialog hands the picker once the user chose.
    QQuickItem* picker = h.item("backgroundPicker");
    const auto choose = [&](const QString& path) {
        QMetaObject::invokeMethod(picker, "useFile", Q_ARG(QVariant, QUrl::fromLocalFile(path)));
        h.settle();
    };
    choose(QString::fromStdString(broken));

    QQuickItem* error = h.item("chosenFileError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), "“holiday.jpg” couldn't be opened as a picture.");
    const QColor red = error->property("color").value<QColor>();
    EXPECT_GT(red.redF(), red.greenF() + 0.3);
    EXPECT_EQ(stored().mode, BackgroundFile::Mode::desktop) << "the wallpaper stays as it was";

    choose(QString::fromLatin1(samplePhotos) + QStringLiteral("/coffee.png"));
    EXPECT_FALSE(error->isVisible()) << "a file that works clears the reason";
    EXPECT_EQ(stored().mode, BackgroundFile::Mode::image);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// Without a catalogue: no daily tile and no catalogue tiles, and a daily
// choice left over selects nothing. An own video is titled as one, whatever
// the case of its extension.
TEST(BackgroundPickerWithoutCatalogue, ShowsOnlyWhatThereIs)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    const auto tile = [&](const char* title) { return h.item(QStringLiteral("tile-") + QString::fromUtf8(title)); };
    const auto shown = [&](const char* title) { return tile(title) && tile(title)->isVisible(); };
    EXPECT_TRUE(shown("Desktop"));
    EXPECT_TRUE(shown("Dark"));
    EXPECT_TRUE(shown("Choose…"));
    EXPECT_FALSE(shown("Daily"));

    h.app.model().setBackground(BackgroundFile::Mode::daily);
    h.settle();
    for (const char* title : {"Desktop", "Daily", "Dark"})
        EXPECT_FALSE(tile(title)->property("selected").toBool()) << title;

    const std::string video = h.app.home / "Holiday.MOV";
    {
        QFile file(QString::fromStdString(video));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a video is taken by its extension");
    }
    EXPECT_EQ(h.app.model().useChosenFile(QString::fromStdString(video)), QString());
    h.settle();
    EXPECT_TRUE(shown("Your video"));
    EXPECT_TRUE(tile("Your video")->property("selected").toBool());
    EXPECT_FALSE(shown("Your picture"));
}

// A catalogue at its cap, every entry naming one small picture: only the
// tiles in view and a few beyond are made, and the strip's end with
// "Choose…" is still there to scroll to.
TEST(BackgroundPickerCrowded, MakesOnlyTheTilesNearTheView)
{
    const auto fill = [](const std::string& home) {
        const std::string folder = Catalog::folder(home);
        QImage small(32, 24, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        ASSERT_TRUE(small.save(QString::fromStdString(folder + "/one.png")));
        Catalog::Index index{{}, 1'700'000'000};
        for (size_t i = 0; i < Catalog::maxItems; ++i)
            index.items.push_back({"p" + std::to_string(i), "Picture " + std::to_string(i), std::nullopt,
                                   folder + "/one.png"});
        Catalog::write(home, index);
    };
    SettingsHarness h{{.launch = {.noWindow = true}}, fill};
    ASSERT_TRUE(h.show());
    auto* strip = qobject_cast<QQuickItem*>(h.item("backgroundStrip"));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->property("count").toInt(), int(Catalog::maxItems));
    const auto made = [&] {
        const QList<QQuickItem*> children = strip->property("contentItem").value<QQuickItem*>()->childItems();
        return std::count_if(children.begin(), children.end(), [](QQuickItem* child) {
            return child->objectName().startsWith(QStringLiteral("tile-Picture "));
        });
    };
    EXPECT_GT(made(), 0);
    EXPECT_LT(made(), 30);

    // A mouse's wheel turns vertically; the strip moves sideways for it.
    const QPointF over = strip->mapToScene(QPointF(strip->width() / 2, strip->height() / 2));
    const qreal before = strip->property("contentX").toReal();
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent wheel(over, h.window()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(h.window(), &wheel);
    }
    EXPECT_TRUE(runUntil([&] { return strip->property("contentX").toReal() > before + 100; }))
        << strip->property("contentX").toReal();

    QMetaObject::invokeMethod(strip, "positionViewAtEnd");
    h.settle();
    EXPECT_LT(made(), 30);
    QQuickItem* choose = h.item(QStringLiteral("tile-Choose…"));
    ASSERT_TRUE(choose);
    const QRectF shown = choose->mapRectToItem(strip, choose->boundingRect());
    EXPECT_TRUE(QRectF(0, 0, strip->width(), strip->height()).contains(shown)) << "at the strip's end";
    EXPECT_TRUE(h.item(QStringLiteral("tile-Picture ") + QString::number(Catalog::maxItems - 1)));
}

} // namespace
} // namespace qv::test
