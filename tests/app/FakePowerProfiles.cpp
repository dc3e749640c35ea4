/*
 * Publishes one readable property on the bus and announces its changes by hand, since Qt sends no
 * PropertiesChanged for exported properties. Reads go through activeProfile() to the stored
 * profile.
 */
#include "tests/app/FakePowerProfiles.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace qv::test {

FakePowerProfiles::FakePowerProfiles(QDBusConnection bus, QString profile)
    : m_bus(std::move(bus)), m_profile(std::move(profile))
{
    m_bus.registerObject(QStringLiteral("/net/hadess/PowerProfiles"), this, QDBusConnection::ExportAllProperties);
    m_bus.registerService(QStringLiteral("net.hadess.PowerProfiles"));
}

void FakePowerProfiles::setActiveProfile(const QString& profile)
{
    // Stored first, so a client that reads on the signal gets the new profile.
    m_profile = profile;
    announce(QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("ActiveProfile"), profile);
}

void FakePowerProfiles::announce(const QString& interface, const QString& property, const QString& value)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/net/hadess/PowerProfiles"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The interface named here is part of the payload and may be another one. Nothing is stored,
    // so reads of ActiveProfile stay as they were.
    signal << interface << QVariantMap{{property, value}} << QStringList();
    m_bus.send(signal);
}

} // namespace qv::test
