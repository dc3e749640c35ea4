#include "app/windows/PlaceholderWindows.h"

#include "core/sys/ALog.h"

#include <QQmlComponent>

namespace qv {

PlaceholderWindows::PlaceholderWindows(QQmlEngine& engine) : m_engine(engine) {}

PlaceholderWindows::~PlaceholderWindows() = default;

void PlaceholderWindows::showMainWindow()
{
    show("settings", QStringLiteral("Quorvalent"), QStringLiteral("Settings"),
         QStringLiteral("This window will hold the Appearance and Behavior pages: the live preview of the "
                        "screen-saver scene, its layout, glass and wallpaper, the lock-screen controls, the "
                        "password room, the recap on return and the approval alerts."));
}

QQuickWindow* PlaceholderWindows::window(const std::string& name) const
{
    const auto found = m_windows.find(name);
    return found == m_windows.end() ? nullptr : found->second.get();
}

void PlaceholderWindows::show(const std::string& name, const QString& title, const QString& heading,
                              const QString& body)
{
    std::unique_ptr<QQuickWindow>& window = m_windows[name];
    if (!window) {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/App/qml/PlaceholderWindow.qml")));
        QObject* created = component.createWithInitialProperties({{"heading", heading}, {"body", body}});
        window.reset(qobject_cast<QQuickWindow*>(created));
        if (!window) {
            delete created;
            ALog::app.error("Cannot create the {} window: {}", name, component.errorString().toStdString());
            return;
        }
        window->setTitle(title);
    } else {
        window->setProperty("body", body);
    }
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace qv
