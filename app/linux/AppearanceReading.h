#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// What each source says of the desktop's look; nothing where it says nothing.
// The desktop portal speaks for GNOME and KDE alike, so it comes first;
// GNOME's own settings stand in where no portal offers a key (as Debian 12's
// offers no contrast), and the palette Qt took from the desktop's theme where
// neither knows the colour scheme.
struct AppearanceReading {
    // org.freedesktop.appearance "color-scheme": 0 no preference, 1 dark, 2 light.
    std::optional<uint32_t> portalColorScheme;
    // org.freedesktop.appearance "contrast": 0 no preference, 1 higher.
    std::optional<uint32_t> portalContrast;
    // org.gnome.desktop.interface "color-scheme": "default", "prefer-dark", "prefer-light".
    std::optional<std::string> gnomeColorScheme;
    // org.gnome.desktop.a11y.interface "high-contrast".
    std::optional<bool> gnomeHighContrast;
    bool paletteDark = false;

    bool operator==(const AppearanceReading&) const = default;
};

namespace PortalAppearanceValue {
constexpr uint32_t prefersDark = 1;
constexpr uint32_t higherContrast = 1;
} // namespace PortalAppearanceValue

// "No preference" counts as light, as GNOME's "default" does.
[[nodiscard]] bool prefersDark(const AppearanceReading& reading);
[[nodiscard]] bool prefersIncreasedContrast(const AppearanceReading& reading);

} // namespace qv
