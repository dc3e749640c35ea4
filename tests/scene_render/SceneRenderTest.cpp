// The scene drawn for real, on an X server of the test's own: which layers
// show, what the clock says, and where the clock goes against a cut-out.
#include "core/feed/AgentFeed.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "scene/logic/LockClock.h"
#include "scene/qt/SceneFeed.h"
#include "scene/qt/SceneFonts.h"
#include "scene/qt/SubjectCutoutImage.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvalent_ScenePlugin)

namespace qv::test {
namespace {

QGuiApplication& application()
{
    static XServer server("1280x800x24");
    static int argc = 1;
    static char name[] = "scene_render_tests";
    static char* argv[] = {name, nullptr};
    static const bool environment = [] {
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        return true;
    }();
    (void)environment;
    // Never destroyed: at exit Qt's own statics may already be gone.
    static auto* app = new QGuiApplication(argc, argv);
    SceneFonts::load();
    return *app;
}

bool runUntil(const std::function<bool()>& done, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A picture file: a plain colour, or a cut-out whose subject fills the given
// band of rows (fractions of the height) and is clear elsewhere.
std::string writePicture(const TempDir& dir, const std::string& name, double subjectTop = -1, double subjectBottom = -1)
{
    application();
    QImage image(640, 400, QImage::Format_ARGB32);
    image.fill(subjectTop < 0 ? QColor(40, 90, 160) : QColor(Qt::transparent));
    if (subjectTop >= 0) {
        QPainter painter(&image);
        painter.fillRect(QRectF(0, subjectTop * image.height(), image.width(),
                                (subjectBottom - subjectTop) * image.height()),
                         QColor(200, 120, 60));
    }
    const std::string path = dir / name;
    image.save(QString::fromStdString(path));
    return path;
}

// What the depth preparation left for the wallpaper in a home's depth folder.
using DepthSetup = std::function<std::string(const TempDir& home)>;

// A cut-out whose subject fills the given band of rows.
DepthSetup subjectBand(double top, double bottom)
{
    return [=](const TempDir& home) { return writePicture(home, ".quorvalent/depth/cutout.png", top, bottom); };
}

// A cut-out file with these bytes.
DepthSetup cutoutBytes(std::string bytes)
{
    return [bytes = std::move(bytes)](const TempDir& home) {
        home.write(".quorvalent/depth/cutout.png", bytes);
        return home / ".quorvalent/depth/cutout.png";
    };
}

// The demo feed over a home of its own, drawn in a window of the test's X
// server.
class SceneUnderTest {
public:
    // With a depth setup, the wallpaper's cut-out is recorded as current.
    explicit SceneUnderTest(const BackgroundFile& appearance, const DepthSetup& depth = {})
    {
        application();
        Background::write(home.path(), appearance);
        if (depth && appearance.imagePath) {
            home.makeFolder(".quorvalent/depth");
            const std::string cutout = depth(home);
            Depth::write(home.path(), {{*appearance.imagePath, {Depth::stamp(*appearance.imagePath), cutout, {}}}});
        }
        FeedEnvironment environment;
        environment.clock = &clock;
        environment.scheduler = &scheduler;
        environment.home = home.path();
        feed = std::make_unique<AgentFeed>(true, std::move(environment));
        sceneFeed = std::make_unique<SceneFeed>(*feed, clock);
        feed->start();
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{"feed", QVariant::fromValue(sceneFeed.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/Scene/qml/SaverScene.qml")));
        view.resize(1280, 800);
        view.show();
    }

    [[nodiscard]] QQuickItem* root() const { return view.rootObject(); }
    [[nodiscard]] QObject* model() const { return root()->property("model").value<QObject*>(); }
    [[nodiscard]] QObject* wallpaper() const { return root()->property("wallpaper").value<QObject*>(); }
    [[nodiscard]] QQuickItem* layer(const char* name) const { return root()->findChild<QQuickItem*>(name); }
    [[nodiscard]] bool shows(const char* name) const
    {
        const QQuickItem* item = layer(name);
        return item && item->isVisible();
    }

    QGuiApplication& app = application(); // before any window
    TempDir home;
    ManualClock clock{1'700'000'000.0};
    ManualScheduler scheduler;
    std::unique_ptr<AgentFeed> feed;
    std::unique_ptr<SceneFeed> sceneFeed;
    QQuickView view;
};

TEST(SceneRender, ClassicLayoutWithThePictureAndTheClockInFront)
{
    TempDir files;
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = writePicture(files, "wall.png");
    SceneUnderTest scene(appearance);
    ASSERT_TRUE(scene.root());
    ASSERT_TRUE(runUntil([&] { return scene.wallpaper()->property("loaded").toBool(); }));

    EXPECT_EQ(scene.model()->property("layout").toString(), "classic");
    EXPECT_TRUE(scene.shows("wallpaperLayer"));
    EXPECT_TRUE(scene.shows("clockInFront"));
    EXPECT_FALSE(scene.shows("clockBehind"));
    EXPECT_FALSE(scene.shows("subjectCutout"));
    EXPECT_FALSE(scene.shows("sideShade"));
    const QImage picture = scene.wallpaper()->property("picture").value<QImage>();
    EXPECT_EQ(picture.size(), QSize(1280, 800)) << "the picture fills the scene";

    const QQuickItem* clock = scene.layer("clockInFront");
    EXPECT_EQ(clock->property("timeText").toString().toStdString(), LockClock::timeText(scene.clock.now()));
    EXPECT_EQ(clock->property("dateText").toString().toStdString(), LockClock::dateText(scene.clock.now()));
    EXPECT_DOUBLE_EQ(clock->property("s").toDouble(), 0.8);
}

TEST(SceneRender, ASideLayoutShowsItsShadeAndTheBigClock)
{
    BackgroundFile appearance;
    appearance.layout = SaverLayout::lyrics;
    appearance.mode = BackgroundFile::Mode::black;
    SceneUnderTest scene(appearance);
    ASSERT_TRUE(runUntil([&] {
        return scene.model()->property("layout").toString() == "lyrics" &&
               scene.model()->property("sceneHeight").toDouble() == 800;
    }));
    EXPECT_TRUE(scene.shows("sideShade"));
    EXPECT_TRUE(scene.shows("sideClock"));
    EXPECT_FALSE(scene.shows("clockInFront"));
    EXPECT_DOUBLE_EQ(scene.model()->property("topInset").toDouble(), 800 * 0.3);
}

// The own clock goes behind the wallpaper's subject only where the subject
// leaves it readable: a subject below the clock lets it go behind, one over it
// keeps it in front.
TEST(SceneRender, TheClockGoesBehindASubjectThatLeavesItReadable)
{
    struct Case {
        const char* name;
        double subjectTop, subjectBottom;
        bool behind;
    };
    const std::vector<Case> cases = {
        {"subject in the lower half", 0.55, 1.0, true},
        {"subject over the clock", 0.0, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir files;
        BackgroundFile appearance;
        appearance.mode = BackgroundFile::Mode::image;
        appearance.imagePath = writePicture(files, "wall.png");
        appearance.ownClock = true;
        SceneUnderTest scene(appearance, subjectBand(c.subjectTop, c.subjectBottom));
        ASSERT_FALSE(scene.sceneFeed->cutoutPath().isEmpty());
        ASSERT_TRUE(runUntil([&] { return scene.model()->property("hasDepthMap").toBool(); }));
        EXPECT_EQ(scene.model()->property("clockBehind").toBool(), c.behind);
        EXPECT_EQ(scene.shows("clockBehind"), c.behind);
        EXPECT_EQ(scene.shows("subjectCutout"), c.behind);
        EXPECT_EQ(scene.shows("clockInFront"), !c.behind);
        if (c.behind) {
            // The cut-out is drawn at the wallpaper's size, once loaded.
            const QQuickItem* cutout = scene.layer("subjectCutout");
            ASSERT_TRUE(runUntil([&] { return cutout->property("loaded").toBool(); }));
            const QQuickItem* picture = scene.layer("cutoutPicture");
            EXPECT_TRUE(picture->isVisible());
            EXPECT_EQ(picture->property("image").value<QImage>().size(), QSize(1280, 800));
        }
    }
}

// A cut-out file that is no picture gives no depth map: nothing goes behind
// and the cut-out layer stays empty.
TEST(SceneRender, AnUnreadableCutoutLeavesTheClockInFront)
{
    TempDir files;
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = writePicture(files, "wall.png");
    appearance.ownClock = true;
    SceneUnderTest scene(appearance, cutoutBytes("not a picture"));
    ASSERT_FALSE(scene.sceneFeed->cutoutPath().isEmpty());
    ASSERT_TRUE(runUntil([&] { return scene.wallpaper()->property("loaded").toBool(); }));
    runUntil([] { return false; }, 300);
    EXPECT_FALSE(scene.model()->property("hasDepthMap").toBool());
    EXPECT_TRUE(scene.shows("clockInFront"));
    EXPECT_FALSE(scene.shows("clockBehind"));
    EXPECT_FALSE(scene.shows("subjectCutout"));
}

// The cut-out fills the size as the wallpaper does, and the wallpaper's
// bottom shade darkens the subject alone: clear pixels stay clear.
TEST(SubjectCutoutImage, FillsTheSizeAndShadesOnlyTheSubject)
{
    application();
    TempDir files;
    QImage cut(400, 100, QImage::Format_ARGB32);
    cut.fill(Qt::transparent);
    QPainter(&cut).fillRect(QRect(0, 0, 200, 100), Qt::white);
    const QString path = QString::fromStdString(files / "cut.png");
    ASSERT_TRUE(cut.save(path));

    // Filling 200 × 100 keeps the middle half: 100 opaque columns, 100 clear.
    const QImage shown = SubjectCutoutImage::make(path, {200, 100});
    ASSERT_EQ(shown.size(), QSize(200, 100));
    EXPECT_EQ(shown.pixelColor(50, 0), QColor(Qt::white)) << "no shade at the top";
    EXPECT_EQ(shown.pixelColor(50, 49), QColor(Qt::white)) << "none down to the middle";
    const QColor bottom = shown.pixelColor(50, 99);
    EXPECT_EQ(bottom.alpha(), 255);
    EXPECT_NEAR(bottom.red(), 255 * 0.7, 3) << "30 % shade at the bottom edge";
    for (int y : {0, 50, 99})
        EXPECT_EQ(shown.pixelColor(150, y).alpha(), 0) << "row " << y;

    EXPECT_TRUE(SubjectCutoutImage::make(QString::fromStdString(files / "missing.png"), {200, 100}).isNull());
}

// A new cut-out fades in; the same one at a new size does not.
TEST(SubjectCutoutImage, ANewPathArrivesAndTheOldPictureStaysUntilThen)
{
    application();
    TempDir files;
    const std::string first = writePicture(files, "first.png", 0.5, 1.0);
    const std::string second = writePicture(files, "second.png", 0.2, 1.0);
    SubjectCutoutImage cutout;
    int arrivals = 0;
    QObject::connect(&cutout, &SubjectCutoutImage::arrived, [&] { ++arrivals; });
    cutout.setSize({320, 200});
    cutout.setPath(QString::fromStdString(first));
    ASSERT_TRUE(runUntil([&] { return cutout.loaded() && !cutout.busy(); }));
    EXPECT_EQ(arrivals, 1);

    cutout.setSize({640, 400});
    EXPECT_TRUE(cutout.loaded()) << "the old picture stays while the new size loads";
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_EQ(cutout.picture().size(), QSize(640, 400));
    EXPECT_EQ(arrivals, 1);

    cutout.setPath(QString::fromStdString(second));
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_EQ(arrivals, 2);

    cutout.setPath(QString::fromStdString(files / "missing.png"));
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_FALSE(cutout.loaded());
    cutout.setPath({});
    EXPECT_FALSE(cutout.loaded());
    EXPECT_EQ(arrivals, 2);
}

} // namespace
} // namespace qv::test
