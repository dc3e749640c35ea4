#include "app/linux/ColorScheme.h"

#include "app/linux/GSettingsValues.h"

#include <QGuiApplication>

namespace qv::ColorScheme {

namespace {

// Below this lightness (of 255) a window colour counts as dark.
constexpr int darkLightness = 128;

} // namespace

std::optional<bool> gnomePrefersDark()
{
    const std::optional<std::string> scheme = GSettingsValues::text("org.gnome.desktop.interface", "color-scheme");
    if (!scheme)
        return std::nullopt;
    return *scheme == "prefer-dark";
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < darkLightness;
}

const QPalette& desktopPalette()
{
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

} // namespace qv::ColorScheme
