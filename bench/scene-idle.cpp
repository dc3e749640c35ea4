// The scene's running cost: CPU time per second of wall time, resident memory
// and frames drawn per second, while the demo feed plays and nothing else
// moves.
//   scene-idle [--backend software|opengl] [--size WxH] [--seconds N] [--wallpaper FILE]
// Starts an X server of its own when DISPLAY is unset.
#include "app/model/QtMainLoop.h"
#include "core/feed/AgentFeed.h"
#include "core/store/AppearanceFile.h"
#include "scene/qt/GraphicsBackend.h"
#include "scene/qt/SceneFeed.h"
#include "scene/qt/SceneFonts.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

Q_IMPORT_QML_PLUGIN(Quorvalent_ScenePlugin)

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

// Sleeps in the event loop, as the application does between its timers.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    int width = 1920, height = 1080, seconds = 60;
    std::optional<std::string> wallpaper;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--backend")
            ::setenv("QT_QUICK_BACKEND", std::string(argv[i + 1]) == "opengl" ? "opengl" : "software", 1);
        else if (arg == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (arg == "--seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (arg == "--wallpaper")
            wallpaper = argv[i + 1];
    }
    std::unique_ptr<qv::test::XServer> xserver;
    if (!std::getenv("DISPLAY")) {
        xserver = std::make_unique<qv::test::XServer>(std::to_string(width) + "x" + std::to_string(height) + "x24");
        ::setenv("DISPLAY", xserver->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QGuiApplication app(argc, argv);
    qv::SceneFonts::load();
    qv::chooseGraphicsBackend();

    qv::test::TempDir home;
    qv::BackgroundFile appearance;
    appearance.mode = wallpaper ? qv::BackgroundFile::Mode::image : qv::BackgroundFile::Mode::black;
    appearance.imagePath = wallpaper;
    qv::Background::write(home.path(), appearance);

    qv::SystemClock clock;
    qv::QtMainLoop loop;
    qv::FeedEnvironment environment;
    environment.clock = &clock;
    environment.scheduler = &loop;
    environment.home = home.path();
    qv::SceneFeed feed(std::make_unique<qv::AgentFeed>(true, std::move(environment)), clock);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{"feed", QVariant::fromValue(&feed)}, {"ownsFeed", true}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/Scene/qml/SaverScene.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.resize(width, height);
    view.show();
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    runFor(3000); // start-up and the wallpaper's fade are not idle time

    frames = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("%s %dx%d: CPU %.2f s in %.1f s (%.2f %% of one core), %.2f frames/s, RSS %.1f MiB, peak %.1f MiB\n",
                qgetenv("QT_QUICK_BACKEND").isEmpty() ? "chosen backend" : qgetenv("QT_QUICK_BACKEND").constData(),
                width, height, cpu, elapsed, 100 * cpu / elapsed, frames / elapsed, statusKb("VmRSS:") / 1024.0,
                statusKb("VmHWM:") / 1024.0);
    return 0;
}
