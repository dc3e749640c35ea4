#include "app/linux/AppearanceReading.h"

namespace qv {

bool prefersDark(const AppearanceReading& reading)
{
    if (reading.portalColorScheme)
        return *reading.portalColorScheme == PortalAppearanceValue::prefersDark;
    if (reading.gnomeColorScheme)
        return *reading.gnomeColorScheme == "prefer-dark";
    return reading.paletteDark;
}

bool prefersIncreasedContrast(const AppearanceReading& reading)
{
    if (reading.portalContrast)
        return *reading.portalContrast == PortalAppearanceValue::higherContrast;
    return reading.gnomeHighContrast.value_or(false);
}

} // namespace qv
