#include "app/linux/DesktopAccessibility.h"

#include "app/linux/GSettingsValues.h"

namespace qv::DesktopAccessibility {

bool increasedContrast()
{
    return GSettingsValues::flag("org.gnome.desktop.a11y.interface", "high-contrast").value_or(false);
}

} // namespace qv::DesktopAccessibility
