#include "app/linux/PowerProfiles.h"

#include "core/sys/ALog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace qv {

namespace {

constexpr const char* service = "net.hadess.PowerProfiles";
constexpr const char* path = "/net/hadess/PowerProfiles";
constexpr const char* interfaceName = "net.hadess.PowerProfiles";
constexpr const char* properties = "org.freedesktop.DBus.Properties";
constexpr const char* activeProfile = "ActiveProfile";
constexpr const char* powerSaver = "power-saver";

} // namespace

PowerProfiles::PowerProfiles(QDBusConnection system, std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), m_system(std::move(system)), m_changed(std::move(changed))
{
    if (!m_system.isConnected()) {
        ALog::app.info("No system bus: Low Power Mode counts as off");
        m_answered = true;
        return;
    }
    // Also hears a daemon that starts later.
    m_system.connect(service, path, properties, "PropertiesChanged", this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    askProfile();
}

// Asked without waiting, so that a slow daemon never holds up the start.
void PowerProfiles::askProfile()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, properties, "Get");
    call << QString::fromLatin1(interfaceName) << QString::fromLatin1(activeProfile);
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        m_answered = true;
        if (reply.isError()) {
            ALog::app.info("No power-profiles-daemon on the system bus ({}): Low Power Mode counts as off",
                           reply.error().message().toStdString());
            return;
        }
        setProfile(reply.value().variant().toString());
    });
}

void PowerProfiles::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != QLatin1String(interfaceName))
        return;
    const auto profile = changed.find(QString::fromLatin1(activeProfile));
    if (profile != changed.end())
        setProfile(profile->toString());
}

void PowerProfiles::setProfile(const QString& profile)
{
    const bool lowPower = profile == QLatin1String(powerSaver);
    if (lowPower == m_lowPower)
        return;
    m_lowPower = lowPower;
    if (m_changed)
        m_changed(lowPower);
}

} // namespace qv
