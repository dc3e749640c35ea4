#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace qv::test {

// power-profiles-daemon on the system bus: its ActiveProfile property, read
// through org.freedesktop.DBus.Properties and announced when it changes.
class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    FakePowerProfiles(QDBusConnection bus, QString profile);

    [[nodiscard]] QString activeProfile() const { return m_profile; }
    void setActiveProfile(const QString& profile);
    // A change of another property, or of another interface's.
    void announce(const QString& interface, const QString& property, const QString& value);

private:
    QDBusConnection m_bus;
    QString m_profile;
};

} // namespace qv::test
