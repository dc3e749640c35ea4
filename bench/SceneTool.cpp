#include "bench/SceneTool.h"

#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <cstdlib>
#include <string>

Q_IMPORT_QML_PLUGIN(Quorvalent_ScenePlugin)

namespace qv::bench {

std::unique_ptr<test::XServer> ownDisplay(int width, int height)
{
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        return nullptr;
    auto server = std::make_unique<test::XServer>(std::to_string(width) + "x" + std::to_string(height) + "x24");
    ::setenv("DISPLAY", server->display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return server;
}

bool loadScene(QQuickView& view, SceneFeed& feed, const char* tool, const QVariantMap& properties)
{
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("feed"), QVariant::fromValue(&feed));
    view.setInitialProperties(initial);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/Scene/qml/SaverScene.qml")));
    if (view.status() == QQuickView::Ready)
        return true;
    for (const QQmlError& error : view.errors())
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(error.toString()));
    return false;
}

} // namespace qv::bench
