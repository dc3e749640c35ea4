// The scene's transitions drawn for real, stepped by a clock the test moves:
// half-way each one stands between its ends, and at its end on the new state.
#include "core/store/AppearanceFile.h"
#include "scene/logic/SceneDrift.h"
#include "scene/qt/items/GlassSurface.h"
#include "scene/qt/items/SceneTransition.h"
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/QtWait.h"
#include "tests/support/QuickItems.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// A scene whose transitions the test steps by a clock of their own, apart
// from the feed's: moving it moves nothing but them. It is set before the
// window is made, so that every transition, from the first, runs by it.
struct Stepped {
    explicit Stepped(const SceneSetup& setup) : scene(setup) {}

    // Moves the transitions' clock and waits until they have drawn that moment.
    void advance(double seconds, const std::function<bool()>& drawn)
    {
        transitionClock.advance(seconds);
        EXPECT_TRUE(runUntil(drawn));
    }
    // Lets every transition under way end, and waits until each has stepped to its end.
    void settle()
    {
        transitionClock.advance(3);
        EXPECT_TRUE(runUntil([&] { return !anyTransitionRunning(scene.root()); }));
    }
    // The scene laid out in `layout` with `shown` on screen, every
    // transition of its start over. The cards' drift takes the scale of the
    // window's size at the scene's next second: until then they stand a few
    // pixels off the place the test measures them at.
    [[nodiscard]] bool settledIn(const char* layout, const char* shown)
    {
        const bool ready = runUntil([&] {
            const QQuickItem* it = item(shown);
            const QObject* model = scene.model();
            const SceneOffset drifted = drift(scene.clock.now(), model->property("s").toDouble());
            return model->property("layout").toString() == layout && model->property("sceneHeight").toDouble() == 800 &&
                   it && it->isVisible() && model->property("driftX").toDouble() == drifted.x &&
                   model->property("driftY").toDouble() == drifted.y;
        });
        settle();
        return ready;
    }
    [[nodiscard]] QQuickItem* item(const char* name) const { return itemNamed(scene.root(), QString::fromLatin1(name)); }
    void setAppearance(const BackgroundFile& appearance)
    {
        Background::write(scene.home.path(), appearance);
        scene.feed->refreshAppearance();
    }
    // A picture of the window, for whoever looks at the transitions, when
    // QV_TRANSITION_SHOTS names a folder.
    void shoot(const char* name)
    {
        const char* folder = std::getenv("QV_TRANSITION_SHOTS");
        if (!folder)
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        scene.view.grabWindow().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
    }

    ManualClock transitionClock{0};
    TransitionsByHand byHand{transitionClock};
    SceneUnderTest scene;
};

BackgroundFile appearanceWith(SaverLayout layout, GlassLevel glass = GlassLevel::clear)
{
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::black;
    appearance.layout = layout;
    appearance.glass = glass;
    return appearance;
}

bool between(double value, double low, double high) { return value > low && value < high; }

GlassSurface* cardGlass(const SceneUnderTest& scene)
{
    QQuickItem* card = itemNamed(scene.root(), QStringLiteral("playerCard"));
    return card ? card->findChild<GlassSurface*>() : nullptr;
}


// The card's glass takes a new level over 0.6 s, easing in and out: half-way
// its tint and material lie half-way, at the end they are the new level's.
TEST(TransitionRender, TheGlassGlidesToANewLevel)
{
    Stepped s(SceneSetup{appearanceWith(SaverLayout::classic)});
    ASSERT_TRUE(s.settledIn("classic", "playerCard"));
    GlassSurface* glass = cardGlass(s.scene);
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->level(), "clear");

    s.setAppearance(appearanceWith(SaverLayout::classic, GlassLevel::frosted));
    ASSERT_TRUE(runUntil([&] { return glass->level() == "frosted"; }));
    EXPECT_EQ(glass->previousLevel(), "clear");
    EXPECT_EQ(glass->levelProgress(), 0);
    s.advance(0.3, [&] { return glass->levelProgress() > 0; });
    EXPECT_NEAR(glass->levelProgress(), 0.5, 1e-6) << "half-way along an ease-in-out";
    s.advance(0.3, [&] { return glass->levelProgress() == 1; });
}

// The layout's change fades the old cards out as the new ones fade in, with
// the side shade, over 0.6 s; the side layout that leaves keeps its session
// on screen until it has faded.
TEST(TransitionRender, TheLayoutChangeCrossFades)
{
    Stepped s(SceneSetup{appearanceWith(SaverLayout::classic)});
    ASSERT_TRUE(s.settledIn("classic", "playerCard"));
    QQuickItem* classic = s.item("classicLayer");
    QQuickItem* side = s.item("sideLayer");
    QQuickItem* shade = s.item("sideShade");
    ASSERT_TRUE(classic && side && shade);
    EXPECT_FALSE(side->property("active").toBool());

    s.setAppearance(appearanceWith(SaverLayout::queue));
    ASSERT_TRUE(runUntil([&] { return side->property("active").toBool() && s.item("playerColumn"); }));
    EXPECT_TRUE(classic->property("active").toBool()) << "the classic cards stay while they fade";
    s.advance(0.3, [&] { return classic->opacity() < 1; });
    EXPECT_NEAR(classic->opacity(), 0.5, 1e-6);
    EXPECT_NEAR(side->opacity(), 0.5, 1e-6);
    EXPECT_NEAR(shade->opacity(), 0.5, 1e-6);
    EXPECT_TRUE(s.item("playerCard")->isVisible());
    s.shoot("layout-change-mid");
    s.advance(0.3, [&] { return !classic->property("active").toBool(); });
    EXPECT_EQ(side->opacity(), 1);
    EXPECT_EQ(shade->opacity(), 1);
    s.settle();
    s.shoot("layout-change-end");

    // And back: the side layout fades with its last session's title.
    const QString title = s.item("sideTitle")->property("text").toString();
    ASSERT_FALSE(title.isEmpty());
    s.setAppearance(appearanceWith(SaverLayout::classic));
    ASSERT_TRUE(runUntil([&] { return classic->property("active").toBool(); }));
    s.advance(0.3, [&] { return side->opacity() < 1; });
    EXPECT_TRUE(between(side->opacity(), 0, 1));
    EXPECT_TRUE(s.item("playerColumn")->isVisible());
    EXPECT_EQ(s.item("sideTitle")->property("text").toString(), title);
    s.advance(0.3, [&] { return !side->property("active").toBool(); });
    EXPECT_EQ(classic->opacity(), 1);
    EXPECT_FALSE(shade->isVisible());
}

// Another focused session replaces the card's header: the old header, with
// the old title, blurs and shrinks away while the new one grows out of a
// blur; at the end only the new one stands, sharp and whole.
TEST(TransitionRender, TheCardHeaderIsReplacedWithABlur)
{
    Stepped s(SceneSetup{appearanceWith(SaverLayout::classic)});
    ASSERT_TRUE(s.settledIn("classic", "playerCard"));
    ASSERT_GE(s.scene.feed->sessions().size(), 2u);
    const QString before = s.item("title")->property("text").toString();
    QQuickItem* leaving = s.item("leavingHeader");
    ASSERT_TRUE(leaving);
    EXPECT_FALSE(leaving->isVisible());

    s.scene.feed->step(1);
    ASSERT_TRUE(runUntil([&] { return s.item("title")->property("text").toString() != before; }));
    s.advance(0.2, [&] { return leaving->isVisible() && leaving->opacity() < 1; });
    QQuickItem* shown = s.item("title")->parentItem();
    EXPECT_EQ(leaving->property("title").toString(), before);
    EXPECT_TRUE(between(leaving->opacity(), 0, 1));
    EXPECT_GT(leaving->property("blur").toDouble(), 0);
    EXPECT_LT(leaving->scale(), 1);
    EXPECT_TRUE(between(shown->opacity(), 0, 1));
    EXPECT_GT(shown->property("blur").toDouble(), 0);
    s.shoot("card-change-mid");
    s.settle();
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(shown->opacity(), 1);
    EXPECT_EQ(shown->property("blur").toDouble(), 0);
    EXPECT_DOUBLE_EQ(shown->scale(), 1);
}

// The same in the player column, with the focus's spring.
TEST(TransitionRender, TheColumnHeaderIsReplacedWithABlur)
{
    Stepped s(SceneSetup{appearanceWith(SaverLayout::lyrics)});
    ASSERT_TRUE(s.settledIn("lyrics", "playerColumn"));
    const QString before = s.item("sideTitle")->property("text").toString();
    QQuickItem* leaving = s.item("leavingColumnHeader");
    ASSERT_TRUE(leaving);

    s.scene.feed->step(1);
    ASSERT_TRUE(runUntil([&] { return s.item("sideTitle")->property("text").toString() != before; }));
    s.advance(0.2, [&] { return leaving->isVisible() && leaving->opacity() < 1; });
    EXPECT_EQ(leaving->property("title").toString(), before);
    EXPECT_GT(leaving->property("blur").toDouble(), 0);
    QQuickItem* shown = s.item("sideTitle")->parentItem()->parentItem();
    EXPECT_TRUE(between(shown->opacity(), 0, 1));
    s.shoot("column-change-mid");
    s.settle();
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(shown->opacity(), 1);
    EXPECT_EQ(shown->property("blur").toDouble(), 0);
}

// A new focus gives the up-next list a new order: the rows that stay glide
// from their old places to their new ones, and stand still at the end.
TEST(TransitionRender, TheQueueGlidesToItsNewOrder)
{
    Stepped s(SceneSetup{appearanceWith(SaverLayout::queue)});
    ASSERT_TRUE(s.settledIn("queue", "queueList"));
    ASSERT_GE(s.scene.feed->sessions().size(), 3u);
    ASSERT_TRUE(runUntil([&] { return !itemsNamed(s.scene.root(), "queueRow").empty(); }));
    s.settle();
    auto rows = [&] { return itemsNamed(s.scene.root(), "queueRow"); };
    auto titleOf = [](const QQuickItem* row) { return row->property("title").toString(); };
    std::map<QString, double> placeBefore;
    for (const QQuickItem* row : rows())
        placeBefore[titleOf(row)] = row->mapToItem(nullptr, QPointF()).y();

    s.scene.feed->step(1);
    auto offsets = [&] {
        std::vector<double> all;
        for (const QQuickItem* row : rows())
            all.push_back(row->property("offset").toDouble());
        return all;
    };
    ASSERT_TRUE(runUntil([&] {
        const auto all = offsets();
        return std::any_of(all.begin(), all.end(), [](double o) { return o != 0; });
    }));
    // At the change a moved row still stands where it stood.
    for (const QQuickItem* row : rows()) {
        const auto was = placeBefore.find(titleOf(row));
        if (was != placeBefore.end() && row->property("offset").toDouble() != 0) {
            EXPECT_NEAR(row->y() + row->property("offset").toDouble() + row->parentItem()->mapToItem(nullptr, QPointF()).y(),
                        was->second, 0.5)
                << titleOf(row).toStdString();
        }
    }
    // Half-way the moved rows are on their way.
    s.advance(0.3, [&] {
        const auto all = rows();
        return std::any_of(all.begin(), all.end(), [](const QQuickItem* row) {
            const double offset = row->property("offset").toDouble();
            const double from = row->property("glideFrom").toDouble();
            return offset != 0 && std::abs(offset) < std::abs(from);
        });
    });
    s.settle();
    for (double offset : offsets())
        EXPECT_EQ(offset, 0);
}

// The right column's content changes with a cross-fade: the lyrics fade out
// as the queue fades in.
TEST(TransitionRender, TheRightColumnCrossFadesItsContent)
{
    Stepped s(SceneSetup{appearanceWith(SaverLayout::lyrics)});
    ASSERT_TRUE(s.settledIn("lyrics", "playerColumn"));
    QQuickItem* lyrics = s.item("sideLyrics");
    QQuickItem* narration = s.item("narration");
    const QQuickItem* before = lyrics->isVisible() ? lyrics : narration;
    ASSERT_TRUE(before->isVisible());

    s.setAppearance(appearanceWith(SaverLayout::queue));
    ASSERT_TRUE(runUntil([&] { return s.item("queueList") != nullptr; }));
    QQuickItem* queue = s.item("queueList");
    s.advance(0.3, [&] { return queue->opacity() > 0; });
    EXPECT_NEAR(queue->opacity(), 0.5, 1e-6);
    EXPECT_NEAR(before->opacity(), 0.5, 1e-6);
    EXPECT_TRUE(before->isVisible());
    s.advance(0.3, [&] { return queue->opacity() == 1; });
    EXPECT_FALSE(before->isVisible());
}

// A picture that replaces another fades in over it; a picture that goes
// fades out over 0.8 s rather than vanishing.
TEST(TransitionRender, PicturesCrossFadeAndFadeOut)
{
    TempDir files;
    BackgroundFile first = appearanceWith(SaverLayout::classic);
    first.mode = BackgroundFile::Mode::image;
    first.imagePath = writePicture(files, "first.png");
    Stepped s(SceneSetup{first});
    ASSERT_TRUE(runUntil([&] { return s.scene.wallpaper()->property("loaded").toBool(); }));
    ASSERT_TRUE(s.settledIn("classic", "playerCard"));
    QQuickItem* picture = s.item("picture");
    QQuickItem* leaving = s.item("leavingPicture");
    ASSERT_TRUE(picture && leaving);
    EXPECT_EQ(picture->opacity(), 1);
    EXPECT_FALSE(leaving->isVisible());

    BackgroundFile second = first;
    QImage red(640, 400, QImage::Format_RGB32);
    red.fill(QColor(190, 60, 40));
    second.imagePath = files / "second.png";
    red.save(QString::fromStdString(*second.imagePath));
    s.setAppearance(second);
    ASSERT_TRUE(runUntil([&] { return leaving->isVisible(); }));
    EXPECT_EQ(picture->opacity(), 0);
    s.advance(0.4, [&] { return picture->opacity() > 0; });
    EXPECT_NEAR(picture->opacity(), 0.5, 1e-6);
    EXPECT_EQ(leaving->opacity(), 1) << "the old picture stays under the new one";
    // The card's glass shows the new picture through it as fast.
    GlassSurface* glass = cardGlass(s.scene);
    ASSERT_TRUE(glass);
    EXPECT_FALSE(glass->previousClearBackdrop().isNull());
    EXPECT_NEAR(glass->backdropProgress(), 0.5, 1e-6);
    s.shoot("picture-crossfade-mid");
    s.advance(0.4, [&] { return !leaving->isVisible(); });
    EXPECT_EQ(picture->opacity(), 1);
    EXPECT_FALSE(s.scene.wallpaper()->property("hasPrevious").toBool()) << "its memory goes once faded";
    EXPECT_EQ(glass->backdropProgress(), 1);
    s.shoot("picture-crossfade-end");

    s.setAppearance(appearanceWith(SaverLayout::classic));
    ASSERT_TRUE(runUntil([&] { return leaving->isVisible(); }));
    s.advance(0.4, [&] { return leaving->opacity() < 1; });
    EXPECT_NEAR(leaving->opacity(), 0.5, 1e-6) << "the picture fades rather than vanishing";
    EXPECT_FALSE(picture->isVisible());
    s.advance(0.4, [&] { return !leaving->isVisible(); });
}

} // namespace
} // namespace qv::test
