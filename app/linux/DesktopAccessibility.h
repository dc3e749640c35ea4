#pragma once

namespace qv::DesktopAccessibility {

// The desktop's high-contrast setting (GNOME's a11y interface), which the
// scene's glass follows as increased contrast. False where the desktop keeps
// no such setting.
[[nodiscard]] bool increasedContrast();

// No Linux desktop has a setting to reduce transparency; the scene's glass
// always stays translucent.
[[nodiscard]] constexpr bool reduceTransparency() { return false; }

} // namespace qv::DesktopAccessibility
