#pragma once

#include "app/linux/AppearanceReading.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace qv {

class GSettingsWatch;
class PortalAppearance;

// Whether the desktop wants dark windows and increased contrast, followed
// while the application runs: the windows recolour themselves when the user
// switches while they are open. It holds what each source said last and
// decides from all of them (AppearanceReading); the sources report through
// the setters, which tests call directly. No Linux desktop has a setting to
// reduce transparency, so the scene's glass always stays translucent.
class DesktopAppearance final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY increasedContrastChanged)

public:
    explicit DesktopAppearance(QObject* parent = nullptr);
    ~DesktopAppearance() override;

    // Reads GNOME's settings and the desktop's palette now, asks the portal on
    // the session bus without waiting, and follows both from then on. Where a
    // source is missing that is logged once, and the others decide.
    void watch(const QDBusConnection& session);

    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] bool increasedContrast() const { return m_increasedContrast; }
    [[nodiscard]] const AppearanceReading& reading() const { return m_reading; }
    // Whether the portal's first answers are in (or there is no portal to ask).
    [[nodiscard]] bool portalAnswered() const;

    void setPortalSetting(const QString& key, std::optional<uint32_t> value);
    void setGnomeColorScheme(std::optional<std::string> scheme);
    void setGnomeHighContrast(std::optional<bool> on);
    void setPaletteDark(bool dark);

Q_SIGNALS:
    void darkChanged();
    void increasedContrastChanged();

private:
    void watchGnome();
    void decide();

    AppearanceReading m_reading;
    bool m_dark = false;
    bool m_increasedContrast = false;
    std::unique_ptr<GSettingsWatch> m_gnomeColorScheme;
    std::unique_ptr<GSettingsWatch> m_gnomeHighContrast;
    std::unique_ptr<PortalAppearance> m_portal;
};

} // namespace qv
