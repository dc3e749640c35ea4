#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

// The application's keyboard commands, active in every window of it.
struct MenuCommand {
    std::string title;
    std::string shortcut; // in QKeySequence's portable text
    std::function<void()> run;
};

struct MenuActions {
    std::function<void()> showMainWindow;
    std::function<void()> showPreview;
};

[[nodiscard]] std::vector<MenuCommand> menuCommands(const MenuActions& actions);

} // namespace qv
