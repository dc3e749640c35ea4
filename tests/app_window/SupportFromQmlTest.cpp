// What the settings window's Behavior page will bind to, reached from QML as
// the page will: the model's updater and the diagnostics actions, with the
// report landing on the real clipboard.
#include "app/support/DiagnosticsActions.h"
#include "tests/app/AppHarness.h"
#include "tests/app_window/WindowTestApp.h"

#include <QClipboard>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

constexpr const char* page = R"(
import QtQuick
import Quorvalent.App
QtObject {
    property string version: AppModel.updates.versionLabel
    property bool canCheck: AppModel.updates.canCheck
    property bool automatic: AppModel.updates.checksAutomatically
    property string state: AppModel.updates.state
    function copy() { Diagnostics.copyReport() }
    function turnOff() { AppModel.updates.checksAutomatically = false }
}
)";

TEST(SupportFromQml, UpdatesAndDiagnosticsAreThere)
{
    QGuiApplication& gui = windowTestApplication();
    (void)gui;
    AppHarness app({.launch = {.noWindow = true}});
    DiagnosticsActions diagnostics({.model = &app.model(),
                                    .home = app.home.path(),
                                    .build = {"1.2.3", "", "Release"},
                                    .describeSystem = [] { return SystemDescription{}; },
                                    .recentLog = [] { return std::vector<ALog::Entry>{}; },
                                    .toClipboard = DiagnosticsActions::systemClipboard(),
                                    .sessionBus = QDBusConnection(QString())});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(page, QUrl());
    const std::unique_ptr<QObject> bound(component.create());
    ASSERT_TRUE(bound) << component.errorString().toStdString();

    EXPECT_EQ(bound->property("version").toString(), QStringLiteral("1.2.3 (?)"));
    EXPECT_FALSE(bound->property("canCheck").toBool()) << "until the main queue runs";
    app.mainQueue.drain();
    EXPECT_TRUE(bound->property("canCheck").toBool());
    EXPECT_EQ(bound->property("state").toString(), QStringLiteral("idle"));
    EXPECT_TRUE(bound->property("automatic").toBool());
    QMetaObject::invokeMethod(bound.get(), "turnOff");
    EXPECT_FALSE(bound->property("automatic").toBool());
    EXPECT_FALSE(app.updates->checksAutomatically());

    QMetaObject::invokeMethod(bound.get(), "copy");
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Quorvalent diagnostics · "))) << copied.left(80).toStdString();
    EXPECT_EQ(copied.toStdString(), diagnostics.reportText());
}

} // namespace
} // namespace qv::test
