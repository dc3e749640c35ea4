// The scene drawn for real, on an X server of the test's own: which layers
// show, what the clock says, and where the clock goes against a cut-out.
#include "core/feed/AgentFeed.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "scene/logic/LockClock.h"
#include "scene/qt/SceneFeed.h"
#include "scene/qt/SceneFonts.h"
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

// The demo feed over a home of its own, drawn in a window of the test's X
// server.
class SceneUnderTest {
public:
    // With a subject band, the wallpaper gets a cut-out whose subject fills
    // those rows, as the depth preparation leaves one in the depth folder.
    explicit SceneUnderTest(const BackgroundFile& appearance,
                            std::optional<std::pair<double, double>> subjectBand = std::nullopt)
    {
        application();
        Background::write(home.path(), appearance);
        if (subjectBand && appearance.imagePath) {
            home.makeFolder(".quorvalent/depth");
            const std::string cutout =
                writePicture(home, ".quorvalent/depth/cutout.png", subjectBand->first, subjectBand->second);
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
        SceneUnderTest scene(appearance, std::pair{c.subjectTop, c.subjectBottom});
        ASSERT_FALSE(scene.sceneFeed->cutoutPath().isEmpty());
        ASSERT_TRUE(runUntil([&] { return scene.model()->property("hasDepthMap").toBool(); }));
        EXPECT_EQ(scene.model()->property("clockBehind").toBool(), c.behind);
        EXPECT_EQ(scene.shows("clockBehind"), c.behind);
        EXPECT_EQ(scene.shows("subjectCutout"), c.behind);
        EXPECT_EQ(scene.shows("clockInFront"), !c.behind);
    }
}

} // namespace
} // namespace qv::test
