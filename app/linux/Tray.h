#pragma once

#include "app/model/DockMenu.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace qv {

class TrayHostWatch;

// The application's icon in the desktop's tray: its menu is the application
// menu built anew each time it opens, and a click opens the settings window
// when no window is visible. The icon comes when a tray host does, also one
// that starts after the application (a panel restarted, an extension turned
// on), and is registered again with each new host.
class Tray : public QObject {
    Q_OBJECT

public:
    // The desktop's tray host is looked for on the session bus, where Qt's
    // own icon registers.
    explicit Tray(DockActions actions, QObject* parent = nullptr);
    ~Tray() override;

    [[nodiscard]] bool isShown() const;

private:
    void hostAppeared();
    void noHostAtStart();
    void showIcon();
    void rebuild();
    void activated(QSystemTrayIcon::ActivationReason reason);

    DockActions m_actions;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<TrayHostWatch> m_hosts;
};

// Adds the items to a menu; submenus become child menus of it.
void fillMenu(QMenu& menu, const std::vector<MenuItem>& items);

} // namespace qv
