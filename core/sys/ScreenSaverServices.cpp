#include "core/sys/ScreenSaverServices.h"

#include "core/model/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qv {

namespace {

struct Known {
    ScreenSaverService service;
    std::array<std::string_view, 3> desktops; // lower case; empty slots unused
};

// Desktops' own names first, freedesktop's last: on GNOME and Cinnamon the
// freedesktop name is owned but does not start or report the screen saver.
constexpr std::array<Known, 6> known{{
    {{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"}, {"gnome", "unity", "budgie"}},
    {{"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver", "org.cinnamon.ScreenSaver"}, {"x-cinnamon", "cinnamon"}},
    {{"org.mate.ScreenSaver", "/org/mate/ScreenSaver", "org.mate.ScreenSaver"}, {"mate"}},
    {{"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver", "org.xfce.ScreenSaver"}, {"xfce"}},
    {{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"}, {"kde"}},
    {{"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"}, {"kde"}},
}};

bool serves(const Known& entry, std::string_view desktop)
{
    return !desktop.empty() && std::find(entry.desktops.begin(), entry.desktops.end(), desktop) != entry.desktops.end();
}

void addOnce(std::vector<ScreenSaverService>& list, const ScreenSaverService& service)
{
    if (std::find(list.begin(), list.end(), service) == list.end())
        list.push_back(service);
}

} // namespace

std::vector<std::string> desktopNames(std::string_view currentDesktop)
{
    std::vector<std::string> names;
    for (const std::string_view word : splitWords(currentDesktop, ":"))
        names.push_back(asciiLowercase(word));
    return names;
}

std::vector<ScreenSaverService> screenSaverServices(std::string_view currentDesktop)
{
    std::vector<ScreenSaverService> list;
    for (const std::string& desktop : desktopNames(currentDesktop)) {
        for (const Known& entry : known) {
            if (serves(entry, desktop))
                addOnce(list, entry.service);
        }
    }
    for (const Known& entry : known)
        addOnce(list, entry.service);
    return list;
}

bool isNamedDesktopsOwn(const ScreenSaverService& service, std::string_view currentDesktop)
{
    for (const std::string& desktop : desktopNames(currentDesktop)) {
        for (const Known& entry : known) {
            if (entry.service == service && serves(entry, desktop))
                return true;
        }
    }
    return false;
}

std::string_view currentDesktop()
{
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    return value ? std::string_view(value) : std::string_view();
}

} // namespace qv
