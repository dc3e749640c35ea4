#include "core/sys/ScreenSaverServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// The names in the order they are asked.
std::vector<std::string> order(std::string_view currentDesktop)
{
    std::vector<std::string> names;
    for (const ScreenSaverService& saver : screenSaverServices(currentDesktop))
        names.push_back(std::string(saver.service) + " " + std::string(saver.path));
    return names;
}

const std::string gnome = "org.gnome.ScreenSaver /org/gnome/ScreenSaver";
const std::string cinnamon = "org.cinnamon.ScreenSaver /org/cinnamon/ScreenSaver";
const std::string mate = "org.mate.ScreenSaver /org/mate/ScreenSaver";
const std::string xfce = "org.xfce.ScreenSaver /org/xfce/ScreenSaver";
const std::string kde = "org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver";
const std::string kdeSecond = "org.freedesktop.ScreenSaver /ScreenSaver";

TEST(ScreenSaverServices, TheNamedDesktopFirstThenTheOthersThenFreedesktop)
{
    struct Case {
        const char* currentDesktop;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"", {gnome, cinnamon, mate, xfce, kde, kdeSecond}},
        {"GNOME", {gnome, cinnamon, mate, xfce, kde, kdeSecond}},
        {"ubuntu:GNOME", {gnome, cinnamon, mate, xfce, kde, kdeSecond}},
        {"Budgie:GNOME", {gnome, cinnamon, mate, xfce, kde, kdeSecond}},
        {"X-Cinnamon", {cinnamon, gnome, mate, xfce, kde, kdeSecond}},
        {"MATE", {mate, gnome, cinnamon, xfce, kde, kdeSecond}},
        {"XFCE", {xfce, gnome, cinnamon, mate, kde, kdeSecond}},
        {"KDE", {kde, kdeSecond, gnome, cinnamon, mate, xfce}},
        {"kde", {kde, kdeSecond, gnome, cinnamon, mate, xfce}},
        {"Hyprland", {gnome, cinnamon, mate, xfce, kde, kdeSecond}},
        {"MATE:GNOME", {mate, gnome, cinnamon, xfce, kde, kdeSecond}},
        {"::KDE:", {kde, kdeSecond, gnome, cinnamon, mate, xfce}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentDesktop);
        EXPECT_EQ(order(c.currentDesktop), c.order);
    }
}

// Only the screen savers of the named desktops may be started by the bus.
TEST(ScreenSaverServices, OnlyTheNamedDesktopsOwnMayBeStarted)
{
    struct Case {
        const char* currentDesktop;
        std::vector<std::string> startable;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"Hyprland", {}},
        {"GNOME", {gnome}},
        {"ubuntu:GNOME", {gnome}},
        {"X-Cinnamon", {cinnamon}},
        {"MATE:GNOME", {mate, gnome}},
        {"KDE", {kde, kdeSecond}},
        {"XFCE", {xfce}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentDesktop);
        std::vector<std::string> startable;
        for (const ScreenSaverService& saver : screenSaverServices(c.currentDesktop)) {
            if (isNamedDesktopsOwn(saver, c.currentDesktop))
                startable.push_back(std::string(saver.service) + " " + std::string(saver.path));
        }
        EXPECT_EQ(startable, c.startable);
    }
}

TEST(DesktopNames, SplitAtColonsInLowerCase)
{
    EXPECT_EQ(desktopNames("ubuntu:GNOME"), (std::vector<std::string>{"ubuntu", "gnome"}));
    EXPECT_EQ(desktopNames("X-Cinnamon"), (std::vector<std::string>{"x-cinnamon"}));
    EXPECT_TRUE(desktopNames("").empty());
}

} // namespace
} // namespace qv
