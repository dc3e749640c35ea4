#include "app/model/MenuCommands.h"

namespace qv {

std::vector<MenuCommand> menuCommands(const MenuActions& actions)
{
    return {
        {"Settings…", "Ctrl+,", actions.showMainWindow},
        {"Quorvalent", "Ctrl+0", actions.showMainWindow},
        {"Lock Screen Preview", "Ctrl+Shift+P", actions.showPreview},
    };
}

} // namespace qv
