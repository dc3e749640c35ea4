#include "app/linux/GnomeClockFormat.h"

#include "app/linux/GSettingsValues.h"

namespace qv::GnomeClockFormat {

std::optional<HourCycle> hourCycle()
{
    const std::optional<std::string> value = GSettingsValues::text("org.gnome.desktop.interface", "clock-format");
    return value ? fromValue(*value) : std::nullopt;
}

std::optional<HourCycle> fromValue(std::string_view value)
{
    if (value == "24h")
        return HourCycle::twentyFour;
    if (value == "12h")
        return HourCycle::twelve;
    return std::nullopt;
}

} // namespace qv::GnomeClockFormat
