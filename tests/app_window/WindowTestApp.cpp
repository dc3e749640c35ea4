#include "tests/app_window/WindowTestApp.h"

#include "app/windows/ControlsStyle.h"
#include "tests/support/OwnGSettings.h"

#include <QtQml/QQmlExtensionPlugin>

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
    // The desktop settings the windows read are the test's own and stay in
    // memory: no settings daemon, and no session bus started on the test's
    // display to reach one.
    (void)OwnGSettings::instance();
    QGuiApplication& app = testApplication(windowTestServer(), "app_window_tests");
    ControlsStyle::choose();
    return app;
}

} // namespace qv::test
