#include "app/linux/Tray.h"

#include "app/linux/TrayHostWatch.h"
#include "app/model/AppIcon.h"
#include "app/model/AppModel.h"
#include "core/sys/ALog.h"

#include <QGuiApplication>
#include <QIcon>
#include <QWindow>

#include <xcb/xcb.h>

#include <map>
#include <string>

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

// An X11 tray of the older kind (XEmbed), which Qt's icon uses when no
// StatusNotifier host is there: a client owns the tray selection of the
// first screen.
bool x11TrayPresent()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const std::string name = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    return owned;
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
            // Qt exports a section as a separator with a label, and the tray
            // hosts of GNOME and Plasma draw a separator's line alone: the
            // heading is an item that cannot be chosen, which every host draws.
            menu.addAction(textOf(item))->setEnabled(false);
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
    connect(m_menu.get(), &QMenu::aboutToShow, this, &Tray::rebuild);
    // Qt's icon is made only once a host is known: Qt decides between the
    // StatusNotifier host and the X11 tray when its first icon is made, and
    // never asks again.
    m_hosts = std::make_unique<TrayHostWatch>(
        QDBusConnection::sessionBus(),
        TrayHostWatch::Handlers{.appeared = [this] { hostAppeared(); }, .absentAtStart = [this] { noHostAtStart(); }});
}

Tray::~Tray() = default;

void Tray::hostAppeared()
{
    if (m_icon) {
        // Shown again, the icon registers again: a new host has not heard of it.
        m_icon->hide();
        m_icon->show();
        ALog::app.info("Tray host appeared: the tray icon is registered with it");
        return;
    }
    showIcon();
}

void Tray::noHostAtStart()
{
    if (x11TrayPresent()) {
        showIcon();
        return;
    }
    ALog::app.info("No tray host: the tray icon appears once one starts on the session bus; until then the "
                   "application menu is offered by the desktop file's actions only");
}

void Tray::showIcon()
{
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon::fromTheme("quorvalent", QIcon(appIconPath)));
    m_icon->setToolTip(QStringLiteral("Quorvalent"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &Tray::activated);
    rebuild();
    m_icon->show();
}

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
