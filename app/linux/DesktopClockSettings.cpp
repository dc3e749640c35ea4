#include "app/linux/DesktopClockSettings.h"

namespace qv {

SystemClockSettings::Reading DesktopClockSettings::read() const
{
    return {.font = std::nullopt, .weight = std::nullopt};
}

} // namespace qv
