// The settings window's palette: the desktop's own when it is as dark or as
// light as the colour scheme asks, else one of that scheme with readable text.
#include "app/windows/ControlsStyle.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

bool darkWindow(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

TEST(ControlsStyle, PaletteFollowsTheColourScheme)
{
    QPalette light(QColor(0xee, 0xee, 0xee), QColor(0xf6, 0xf5, 0xf4));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark(QColor(0x33, 0x33, 0x33), QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, Qt::white);
    struct Case {
        const char* name;
        bool wantDark;
        const QPalette& desktop;
        bool keepsDesktop;
    };
    for (const Case& c : {Case{"light desktop, light scheme", false, light, true},
                          Case{"dark desktop, dark scheme", true, dark, true},
                          Case{"light desktop, dark scheme", true, light, false},
                          Case{"dark desktop, light scheme", false, dark, false}}) {
        const QPalette chosen = ControlsStyle::paletteFor(c.wantDark, c.desktop);
        EXPECT_EQ(chosen == c.desktop, c.keepsDesktop) << c.name;
        EXPECT_EQ(darkWindow(chosen), c.wantDark) << c.name;
        const int contrast = std::abs(chosen.color(QPalette::Window).lightness() -
                                      chosen.color(QPalette::WindowText).lightness());
        EXPECT_GT(contrast, 150) << c.name;
        EXPECT_GT(std::abs(chosen.color(QPalette::Button).lightness() -
                           chosen.color(QPalette::ButtonText).lightness()),
                  150)
            << c.name;
    }
}

} // namespace
} // namespace qv
