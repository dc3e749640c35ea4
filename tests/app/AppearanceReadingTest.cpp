// Which source decides the colour scheme and the contrast: the desktop
// portal where it offers the key, else GNOME's settings, else the palette.
#include "app/linux/AppearanceReading.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(AppearanceReading, ThePortalFirstThenGnomeThenThePalette)
{
    struct Case {
        const char* name;
        AppearanceReading reading;
        bool dark;
    };
    const Case cases[] = {
        {"nothing known, light palette", {}, false},
        {"nothing known, dark palette", {.paletteDark = true}, true},
        {"GNOME prefers dark", {.gnomeColorScheme = "prefer-dark"}, true},
        {"GNOME's default is light over a dark palette", {.gnomeColorScheme = "default", .paletteDark = true}, false},
        {"GNOME prefers light", {.gnomeColorScheme = "prefer-light", .paletteDark = true}, false},
        {"the portal says dark over GNOME's light", {.portalColorScheme = 1, .gnomeColorScheme = "prefer-light"}, true},
        {"the portal says light over GNOME's dark", {.portalColorScheme = 2, .gnomeColorScheme = "prefer-dark"}, false},
        {"the portal has no preference, which is light",
         {.portalColorScheme = 0, .gnomeColorScheme = "prefer-dark", .paletteDark = true},
         false},
        {"the portal's unknown value is not dark", {.portalColorScheme = 7, .paletteDark = true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefersDark(c.reading), c.dark) << c.name;
}

TEST(AppearanceReading, ContrastFromThePortalElseGnome)
{
    struct Case {
        const char* name;
        AppearanceReading reading;
        bool increased;
    };
    const Case cases[] = {
        {"nothing known", {}, false},
        {"GNOME's high contrast", {.gnomeHighContrast = true}, true},
        {"a portal without the key leaves it to GNOME", {.portalColorScheme = 1, .gnomeHighContrast = true}, true},
        {"the portal asks for higher contrast", {.portalContrast = 1, .gnomeHighContrast = false}, true},
        {"the portal's no preference wins over GNOME", {.portalContrast = 0, .gnomeHighContrast = true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefersIncreasedContrast(c.reading), c.increased) << c.name;
}

} // namespace
} // namespace qv::test
