#include "app/windows/settings/DesktopSettings.h"

#include "app/linux/ScreenLockSettings.h"

namespace qv {

void DesktopSettings::openScreenSaverSettings()
{
    ScreenLockSettings::open();
}

} // namespace qv
