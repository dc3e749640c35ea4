#pragma once

#include <QPalette>

#include <optional>

namespace qv::ColorScheme {

// GNOME's colour-scheme preference: true for "prefer-dark", false for any
// other value; nothing where GNOME's interface settings are not installed.
[[nodiscard]] std::optional<bool> gnomePrefersDark();

// Whether the palette's window colour is dark.
[[nodiscard]] bool isDark(const QPalette& palette);

// The palette Qt took from the desktop's theme, as it was before the
// application set one of its own; kept from the first call.
[[nodiscard]] const QPalette& desktopPalette();

} // namespace qv::ColorScheme
