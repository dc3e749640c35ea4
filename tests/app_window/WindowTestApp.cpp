#include "tests/app_window/WindowTestApp.h"

#include "scene/qt/SceneFonts.h"

#include <QElapsedTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Quorvalent_AppPlugin)
Q_IMPORT_QML_PLUGIN(Quorvalent_ScenePlugin)

namespace qv::test {

const XServer& windowTestServer()
{
    static XServer server("1512x982x24");
    return server;
}

QGuiApplication& windowTestApplication()
{
    static int argc = 1;
    static char name[] = "app_window_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("DISPLAY", windowTestServer().display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    // The desktop settings the windows read stay in memory: no settings daemon,
    // and no session bus started on the test's display to reach one.
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    // Never destroyed: at exit Qt's own statics may already be gone.
    static auto* app = new QGuiApplication(argc, argv);
    SceneFonts::load();
    return *app;
}

bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace qv::test
