#include "app/linux/DesktopClockSettings.h"

#include "app/linux/GSettingsValues.h"

namespace qv {

SystemClockSettings::Reading DesktopClockSettings::read() const
{
    return {.font = std::nullopt,
            .weight = std::nullopt,
            .showsClock = GSettingsValues::flag("org.cinnamon.desktop.screensaver", "show-clock")};
}

} // namespace qv
