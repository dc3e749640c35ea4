#pragma once

#include "app/model/DockMenu.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace qv {

// The application's icon in the desktop's tray: its menu is the application
// menu built anew each time it opens, and a click opens the settings window
// when no window is visible.
class Tray : public QObject {
    Q_OBJECT

public:
    explicit Tray(DockActions actions, QObject* parent = nullptr);
    ~Tray() override;

    [[nodiscard]] bool isShown() const;

private:
    void rebuild();
    void activated(QSystemTrayIcon::ActivationReason reason);

    DockActions m_actions;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// Adds the items to a menu; submenus become child menus of it.
void fillMenu(QMenu& menu, const std::vector<MenuItem>& items);

} // namespace qv
