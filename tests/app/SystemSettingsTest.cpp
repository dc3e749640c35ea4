// Which program shows the screen-lock settings on which desktop, named as
// XDG_CURRENT_DESKTOP names them.
#include "app/linux/SystemSettings.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SystemSettings, ScreenLockSettingsOfTheCurrentDesktop)
{
    struct Case {
        const char* desktop;
        std::vector<QStringList> commands;
    };
    const QStringList gnome{"gnome-control-center", "privacy"};
    const QStringList cinnamon{"cinnamon-settings", "screensaver"};
    const QStringList kde{"systemsettings", "kcm_screenlocker"};
    for (const Case& c : {Case{"GNOME", {gnome}}, Case{"ubuntu:GNOME", {gnome}}, Case{"Unity:X-Cinnamon", {gnome, cinnamon}},
                          Case{"X-Cinnamon", {cinnamon}}, Case{"KDE", {kde}},
                          Case{"XFCE", {{"xfce4-screensaver-preferences"}}}, Case{"sway", {}}, Case{"", {}},
                          Case{"Unknown:KDE", {kde}}}) {
        EXPECT_EQ(SystemSettings::screenLockCommands(QString::fromLatin1(c.desktop)), c.commands) << c.desktop;
    }
}

} // namespace
} // namespace qv
