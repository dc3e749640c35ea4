#include "app/linux/DesktopAppearance.h"

#include "app/linux/ColorScheme.h"
#include "app/linux/GSettingsWatch.h"
#include "app/linux/PortalAppearance.h"
#include "core/sys/ALog.h"

namespace qv {

DesktopAppearance::DesktopAppearance(QObject* parent) : QObject(parent) {}

DesktopAppearance::~DesktopAppearance() = default;

void DesktopAppearance::watch(const QDBusConnection& session)
{
    setPaletteDark(ColorScheme::isDark(ColorScheme::desktopPalette()));
    watchGnome();
    if (!session.isConnected()) {
        // Said once, at start, with everything else the missing bus takes.
        ALog::app.debug("No session bus: the colour scheme and contrast follow GNOME's settings, where installed");
        return;
    }
    m_portal = std::make_unique<PortalAppearance>(
        session, [this](const QString& key, std::optional<uint32_t> value) { setPortalSetting(key, value); });
}

void DesktopAppearance::watchGnome()
{
    m_gnomeColorScheme = std::make_unique<GSettingsWatch>("org.gnome.desktop.interface", "color-scheme", [this] {
        setGnomeColorScheme(m_gnomeColorScheme->text());
    });
    m_gnomeHighContrast = std::make_unique<GSettingsWatch>("org.gnome.desktop.a11y.interface", "high-contrast", [this] {
        setGnomeHighContrast(m_gnomeHighContrast->flag());
    });
    if (!m_gnomeColorScheme->installed() || !m_gnomeHighContrast->installed())
        ALog::app.info("GNOME's interface settings are not installed: the colour scheme and contrast follow the "
                       "desktop portal, else the desktop's palette");
    setGnomeColorScheme(m_gnomeColorScheme->text());
    setGnomeHighContrast(m_gnomeHighContrast->flag());
}

bool DesktopAppearance::portalAnswered() const
{
    return !m_portal || m_portal->answered();
}

void DesktopAppearance::setPortalSetting(const QString& key, std::optional<uint32_t> value)
{
    if (key == QLatin1String(PortalAppearance::colorSchemeKey))
        m_reading.portalColorScheme = value;
    else if (key == QLatin1String(PortalAppearance::contrastKey))
        m_reading.portalContrast = value;
    decide();
}

void DesktopAppearance::setGnomeColorScheme(std::optional<std::string> scheme)
{
    m_reading.gnomeColorScheme = std::move(scheme);
    decide();
}

void DesktopAppearance::setGnomeHighContrast(std::optional<bool> on)
{
    m_reading.gnomeHighContrast = on;
    decide();
}

void DesktopAppearance::setPaletteDark(bool dark)
{
    m_reading.paletteDark = dark;
    decide();
}

void DesktopAppearance::decide()
{
    const bool dark = prefersDark(m_reading);
    const bool contrast = prefersIncreasedContrast(m_reading);
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
    }
    if (contrast != m_increasedContrast) {
        m_increasedContrast = contrast;
        Q_EMIT increasedContrastChanged();
    }
}

} // namespace qv
