#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Where a desktop's screen saver answers on the session bus. GNOME, Cinnamon,
// MATE and Xfce each serve their own name; their settings daemons may also own
// org.freedesktop.ScreenSaver, but only for idle inhibition: GNOME's and
// Cinnamon's answer GetActive and SetActive with NotSupported. KDE serves the
// freedesktop name at two paths, and its screen saver answers there.
struct ScreenSaverService {
    std::string_view service;
    std::string_view path;
    std::string_view interface;

    bool operator==(const ScreenSaverService&) const = default;
};

// Every known screen saver, in the order to ask them: the ones of the desktops
// named in XDG_CURRENT_DESKTOP first (in the order named), then the other
// desktops' own, then freedesktop's. The caller goes down the list until one
// answers, so a desktop named wrongly or not at all still finds its own.
[[nodiscard]] std::vector<ScreenSaverService> screenSaverServices(std::string_view currentDesktop);

// Whether the service is the screen saver of a desktop that currentDesktop
// names. Only these may be started by the bus when they are not running:
// GNOME's quits whenever GNOME Shell restarts and comes back only when asked
// for, while another desktop's, installed beside, must never be launched.
[[nodiscard]] bool isNamedDesktopsOwn(const ScreenSaverService& service, std::string_view currentDesktop);

// The desktops of XDG_CURRENT_DESKTOP (colon-separated), in lower case.
[[nodiscard]] std::vector<std::string> desktopNames(std::string_view currentDesktop);

// XDG_CURRENT_DESKTOP of this process, or empty.
[[nodiscard]] std::string_view currentDesktop();

} // namespace qv
