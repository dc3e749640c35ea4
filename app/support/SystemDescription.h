#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// The machine as the diagnostics report tells of it.
struct SystemDescription {
    std::string distribution; // "Debian GNU/Linux 12 (bookworm)"
    std::string kernel;       // "6.1.0-18-amd64"
    std::string machine;      // the computer's model and this build's processor: "ThinkPad X13 x86_64"
    std::string desktop;      // "GNOME · Wayland"
    // The desktop services the application relies on, by what they do, and
    // whether each answered.
    std::vector<std::pair<std::string, bool>> busServices;
    std::string appPath;
};

// This machine's, now. Asks the buses, so it may take a moment.
[[nodiscard]] SystemDescription describeSystem();

// The PRETTY_NAME of an os-release file's text, else NAME and VERSION; "?"
// when it names none.
[[nodiscard]] std::string distributionName(std::string_view osRelease);

// The desktop and how it draws, from the session's environment
// (XDG_CURRENT_DESKTOP, XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY):
// "GNOME · Wayland", "KDE · X11", "? · no display".
using Environment = std::function<std::optional<std::string>(const char* name)>;
[[nodiscard]] std::string desktopSession(const Environment& environment);

} // namespace qv
