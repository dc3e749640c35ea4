#pragma once

#include <optional>

namespace qv::ColorScheme {

// GNOME's colour-scheme preference: true for "prefer-dark", false for any
// other value; nothing where GNOME's interface settings are not installed.
[[nodiscard]] std::optional<bool> gnomePrefersDark();

// Whether the desktop is dark: GNOME's preference, else the darkness of the
// window colour of the palette that Qt took from the desktop's theme.
[[nodiscard]] bool prefersDark();

} // namespace qv::ColorScheme
