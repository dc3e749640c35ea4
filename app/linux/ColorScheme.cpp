#include "app/linux/ColorScheme.h"

#include "app/linux/GSettingsValues.h"

#include <QGuiApplication>
#include <QPalette>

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

bool prefersDark()
{
    if (const std::optional<bool> gnome = gnomePrefersDark())
        return *gnome;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < darkLightness;
}

} // namespace qv::ColorScheme
