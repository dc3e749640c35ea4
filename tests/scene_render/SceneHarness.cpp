#include "tests/scene_render/SceneHarness.h"

#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "tests/support/VideoClips.h"
#include "tests/support/XServer.h"

#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdlib>
#include <filesystem>
#include <fstream>

Q_IMPORT_QML_PLUGIN(Quorvalent_ScenePlugin)

namespace qv::test {

QGuiApplication& sceneApplication()
{
    static XServer server("1280x800x24");
    return testApplication(server, QV_TEST_PROGRAM, QV_TEST_BACKEND);
}

namespace {

const QColor plainColour(40, 90, 160);

} // namespace

bool isPlainPicture(QColor c)
{
    constexpr int tolerance = 12;
    const auto near = [](int a, int b) { return std::abs(a - b) <= tolerance; };
    return near(c.red(), plainColour.red()) && near(c.green(), plainColour.green()) &&
           near(c.blue(), plainColour.blue());
}

std::string writePicture(const TempDir& dir, const std::string& name, double subjectTop, double subjectBottom)
{
    sceneApplication();
    QImage image(640, 400, QImage::Format_ARGB32);
    image.fill(subjectTop < 0 ? plainColour : QColor(Qt::transparent));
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

SceneUnderTest::SceneUnderTest(const SceneSetup& setup)
{
    clock.set(setup.start);
    Background::write(home.path(), setup.appearance);
    if ((setup.subjectBand || setup.cutout) && setup.appearance.imagePath) {
        home.makeFolder(".quorvalent/depth");
        const std::string cutout = home / ".quorvalent/depth/cutout.png";
        if (setup.cutout)
            std::filesystem::copy_file(*setup.cutout, cutout);
        else
            writePicture(home, ".quorvalent/depth/cutout.png", setup.subjectBand->first, setup.subjectBand->second);
        const std::string& wall = *setup.appearance.imagePath;
        std::optional<std::string> movie;
        if (setup.layeredMovie)
            movie = writeLayeredClip(home / ".quorvalent/depth/layered.mp4");
        Depth::write(home.path(), {{wall, {Depth::stamp(wall), cutout, movie}}});
    }
    if (!setup.stateFile.empty())
        std::ofstream(home / ".quorvalent/state.json") << setup.stateFile;
    FeedEnvironment environment;
    environment.clock = &clock;
    environment.scheduler = &scheduler;
    environment.home = home.path();
    feed = std::make_unique<AgentFeed>(setup.demo, std::move(environment));
    sceneFeed = std::make_unique<SceneFeed>(*feed, clock);
    feed->start();
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{"feed", QVariant::fromValue(sceneFeed.get())}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/Scene/qml/SaverScene.qml")));
    view.resize(1280, 800);
    view.show();
}

} // namespace qv::test
