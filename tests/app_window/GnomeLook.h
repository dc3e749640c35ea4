#pragma once

namespace qv::test {

// GNOME's colour scheme and high-contrast switch in the window tests'
// in-memory settings, as the desktop's settings panel would set them.
namespace GnomeLook {

// Whether GNOME's schemas of both keys are installed.
[[nodiscard]] bool installed();
// Both keys back to their defaults: "default" and off.
void reset();
void setColorScheme(const char* scheme);
void setHighContrast(bool on);

} // namespace GnomeLook

} // namespace qv::test
