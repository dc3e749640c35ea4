#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace qv {

// Low Power Mode as power-profiles-daemon on the system bus tells it: on
// while its ActiveProfile is "power-saver". Without the daemon it stays off,
// and that is logged once.
class PowerProfiles final : public QObject {
    Q_OBJECT

public:
    // `changed` hears every change of the mode.
    PowerProfiles(QDBusConnection system, std::function<void(bool)> changed, QObject* parent = nullptr);

    [[nodiscard]] bool lowPower() const { return m_lowPower; }
    // Whether the daemon's first answer (or its absence) has come.
    [[nodiscard]] bool answered() const { return m_answered; }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void askProfile();
    void setProfile(const QString& profile);

    QDBusConnection m_system;
    std::function<void(bool)> m_changed;
    bool m_lowPower = false;
    bool m_answered = false;
};

} // namespace qv
