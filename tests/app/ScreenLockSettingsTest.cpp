// Which settings page "Open Settings…" starts on each desktop.
#include "app/linux/ScreenLockSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

using ScreenLockSettings::Command;

// The first desktop known in the colon-separated list decides, so "ubuntu:GNOME" falls through to
// GNOME while "Budgie:GNOME" stops at Budgie.
TEST(ScreenLockSettings, FollowsTheCurrentDesktop)
{
    struct Case {
        const char* desktop;
        // Programs reported as present. The desktops known by name expect their command even with
        // this set empty, so their answer must not depend on it.
        std::set<std::string> installed;
        // Empty when the desktop is unknown and no known settings program is there either.
        std::optional<Command> command;
    };
    const Command gnome{"gnome-control-center", {"privacy"}};
    const Command kde{"systemsettings", {"kcm_screenlocker"}};
    const Command cinnamon{"cinnamon-settings", {"screensaver"}};
    // Order matters in the fallback: Hyprland has two candidates installed, and systemsettings
    // must win over cinnamon-settings.
    const Case cases[] = {
        {"GNOME", {}, gnome},
        {"ubuntu:GNOME", {}, gnome},
        {"KDE", {"gnome-control-center"}, kde},
        {"X-Cinnamon", {}, cinnamon},
        {"MATE", {}, Command{"mate-screensaver-preferences", {}}},
        {"XFCE", {}, Command{"xfce4-screensaver-preferences", {}}},
        {"Budgie:GNOME", {}, Command{"budgie-control-center", {"privacy"}}},
        // An unknown desktop: the first known settings program that is there.
        {"Hyprland", {"systemsettings", "cinnamon-settings"}, kde},
        {"", {"cinnamon-settings"}, cinnamon},
        {"sway", {}, std::nullopt},
        {"::", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        const auto found = ScreenLockSettings::commandFor(
            c.desktop, [&](const std::string& program) { return c.installed.contains(program); });
        EXPECT_EQ(found, c.command);
    }
}

} // namespace
} // namespace qv
