#pragma once

#include "scene/logic/DateSettings.h"

#include <optional>
#include <string_view>

namespace qv::GnomeClockFormat {

// GNOME keeps the user's 12- or 24-hour choice in
// org.gnome.desktop.interface clock-format, and its own clocks follow it even
// where the locale counts hours otherwise. Nothing where that key does not
// exist (another desktop, an older GNOME): the locale decides there.
[[nodiscard]] std::optional<HourCycle> hourCycle();

// The key's value as an hour cycle: "24h" or "12h"; anything else is no choice.
[[nodiscard]] std::optional<HourCycle> fromValue(std::string_view value);

} // namespace qv::GnomeClockFormat
