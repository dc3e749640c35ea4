#include "app/linux/Tray.h"

#include "app/model/AppModel.h"
#include "app/windows/AppIcon.h"
#include "core/sys/ALog.h"

#include <QGuiApplication>
#include <QIcon>
#include <QWindow>

#include <map>

namespace qv {

namespace {

// The desktop's own icons closest to each symbol the menu names.
QIcon iconFor(const std::string& symbol)
{
    static const std::map<std::string, const char*> themeNames = {
        {"play.circle.fill", "media-playback-start"},
        {"hand.raised.circle.fill", "dialog-warning"},
        {"pause.circle.fill", "media-playback-pause"},
        {"checkmark.circle", "emblem-ok-symbolic"},
        {"moon.circle", "weather-clear-night"},
    };
    const auto found = themeNames.find(symbol);
    return found == themeNames.end() ? QIcon() : QIcon::fromTheme(found->second);
}

QString textOf(const MenuItem& item)
{
    QString text = QString::fromStdString(item.title);
    if (!item.subtitle.empty())
        text += QStringLiteral(" — ") + QString::fromStdString(item.subtitle);
    return text;
}

bool anyWindowVisible()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isVisible(); });
}

} // namespace

void fillMenu(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::header:
            menu.addSection(textOf(item));
            continue;
        case MenuItem::Kind::separator:
            menu.addSeparator();
            continue;
        case MenuItem::Kind::plain:
        case MenuItem::Kind::action:
            break;
        }
        QAction* action = nullptr;
        if (!item.submenu.empty()) {
            QMenu* sub = menu.addMenu(iconFor(item.symbol), textOf(item));
            fillMenu(*sub, item.submenu);
            action = sub->menuAction();
        } else {
            action = menu.addAction(iconFor(item.symbol), textOf(item));
            if (item.run)
                QObject::connect(action, &QAction::triggered, action, item.run);
        }
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

Tray::Tray(DockActions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)), m_menu(std::make_unique<QMenu>())
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        ALog::app.info("No system tray: the application menu is offered by the desktop file's actions only");
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon::fromTheme("quorvalent", QIcon(appIconPath)));
    m_icon->setToolTip(QStringLiteral("Quorvalent"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_menu.get(), &QMenu::aboutToShow, this, &Tray::rebuild);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &Tray::activated);
    rebuild();
    m_icon->show();
}

Tray::~Tray() = default;

bool Tray::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void Tray::rebuild()
{
    m_menu->clear();
    for (QMenu* sub : m_menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    if (const auto items = dockMenu(AppModel::current(), m_actions))
        fillMenu(*m_menu, *items);
}

void Tray::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger || anyWindowVisible())
        return;
    if (AppModel* model = AppModel::current())
        model->showMainWindow();
}

} // namespace qv
