#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ScreenLockSettings {

// A program and its fixed arguments, started without a shell.
struct Command {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const Command&) const = default;
};

// The settings page where the user sets when the screen blanks and locks, for
// the desktops named in XDG_CURRENT_DESKTOP (colon-separated, the first known
// one wins). On a desktop we do not know, the first of the known settings
// programs that `installed` finds; nothing when there is none.
[[nodiscard]] std::optional<Command> commandFor(std::string_view currentDesktop,
                                                const std::function<bool(const std::string&)>& installed);

// Opens that page, detached from this process. Whether it opened is not
// reported to the user: the button then simply does nothing.
void open();

} // namespace qv::ScreenLockSettings
