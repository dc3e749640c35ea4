#pragma once

#include "core/model/AgentStatus.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AppModel;

// One entry of the application menu that the tray icon shows, as plain data,
// so the menu can be built and checked without a tray.
struct MenuItem {
    enum class Kind { header, plain, action, separator };

    Kind kind = Kind::plain;
    std::string title;
    std::string subtitle;
    std::string symbol; // a symbol name such as "play.circle.fill"
    bool checked = false;
    bool enabled = true;
    std::function<void()> run; // action items only
    std::vector<MenuItem> submenu;
};

// What the menu asks of the desktop rather than of the model.
struct DockActions {
    std::function<void()> startScreenSaver;
    std::function<void()> showPreview;
    // Ends the application: the menu's last item, as in every application menu.
    std::function<void()> quit;
};

// The menu for the model as it is now, built anew on every call; nothing when
// there is no model. Actions capture the session as it was when the menu was
// built, so "Pause" sends the opposite of what the menu showed.
[[nodiscard]] std::optional<std::vector<MenuItem>> dockMenu(AppModel* model, const DockActions& actions);

[[nodiscard]] std::string_view dockStatusWord(AgentStatus status);
[[nodiscard]] std::string_view dockStatusSymbol(AgentStatus status);

} // namespace qv
