#include "app/support/BusServices.h"

#include "app/linux/NowPlaying.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace qv {

namespace {

// The report is built while the user waits; a hung service must not hold it.
constexpr int pingTimeoutMs = 500;

bool answersPing(const QDBusConnection& bus, const char* service)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage ping =
        QDBusMessage::createMethodCall(service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                                       QStringLiteral("Ping"));
    // The report tells what runs; asking must not start another desktop's
    // screen saver that is merely installed.
    ping.setAutoStartService(false);
    return QDBusConnection(bus).call(ping, QDBus::Block, pingTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool hasOwner(const QDBusConnection& bus, const char* service)
{
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    return names && names->isServiceRegistered(QString::fromLatin1(service)).value();
}

} // namespace

std::vector<std::pair<std::string, bool>> busServicesAnswering(const QDBusConnection& session,
                                                               const QDBusConnection& system)
{
    return {
        {"screen saver", answersPing(session, "org.freedesktop.ScreenSaver")},
        {"GNOME screen saver", answersPing(session, "org.gnome.ScreenSaver")},
        {"logind", answersPing(system, "org.freedesktop.login1")},
        {"media controls (MPRIS)", hasOwner(session, NowPlaying::serviceName)},
    };
}

} // namespace qv
