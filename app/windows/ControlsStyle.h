#pragma once

#include <QPalette>

namespace qv {
class DesktopAppearance;
}

namespace qv::ControlsStyle {

// The look of the settings window's controls: Qt Quick Controls' Fusion
// style, which takes its colours from the application's palette, unless the
// user named another style in QT_QUICK_CONTROLS_STYLE. Called before the
// first window with controls loads.
void choose();

// The desktop's palette when it is already as dark (or light) as asked;
// otherwise a palette of that scheme, as where GNOME prefers dark but Qt found
// no platform theme to take dark colours from.
[[nodiscard]] QPalette paletteFor(bool dark, const QPalette& desktop);

// The palette of the colour scheme, from the desktop's own palette.
[[nodiscard]] QPalette schemePalette(bool dark);

// Makes the application's palette follow the colour scheme.
void followColorScheme(bool dark);
// The same now and at every switch of the desktop's colour scheme.
void followColorScheme(const DesktopAppearance& appearance);

// Gives a Qt Quick palette (a window's or an item's "palette") the colours
// of the QPalette, which its items then inherit: Qt Quick Controls' styles
// start from a palette of their own and do not take the application's.
void applyPalette(QObject& quickPalette, const QPalette& palette);

} // namespace qv::ControlsStyle
