#include "tests/app/NowPlayingOnBus.h"

#include "tests/app/QtEvents.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace qv::test {

QVariantMap readAll(const QDBusConnection& client, const QString& interface)
{
    return fromAnotherThread([client, interface] {
        QDBusInterface properties(mprisService, mprisPath, QStringLiteral("org.freedesktop.DBus.Properties"), client);
        const QDBusReply<QVariantMap> reply = properties.call(QStringLiteral("GetAll"), interface);
        return reply.isValid() ? reply.value() : QVariantMap();
    });
}

QDBusMessage callPlayer(const QDBusConnection& client, const QString& method)
{
    return fromAnotherThread([client, method] {
        QDBusInterface player(mprisService, mprisPath, mprisPlayer, client);
        return player.call(method);
    });
}

QVariantMap metadataOf(const QVariantMap& player)
{
    return qdbus_cast<QVariantMap>(player.value(QStringLiteral("Metadata")));
}

QString trackIdOf(const QVariantMap& player)
{
    return metadataOf(player).value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
}

AgentSession nowPlayingSession(const std::string& id, AgentStatus status)
{
    AgentSession s;
    s.id = id;
    s.agent = "Claude";
    s.project = "app";
    s.title = "Fix the build";
    s.status = status;
    s.actionVerb = "Editing";
    s.actionObject = "main.cpp";
    s.turnStartedAt = nowPlayingStart - 30;
    s.updatedAt = nowPlayingStart - 5;
    return s;
}

void NowPlayingOnBus::SetUp()
{
    application();
    std::string why;
    bus = QtBus::start(why);
    if (!bus)
        GTEST_SKIP() << why;
    client.emplace(bus->connect("desktop"));
    player.emplace(bus->connect("player"), clock, home.path());
}

bool NowPlayingOnBus::nameOwned() const
{
    return client->interface()->isServiceRegistered(mprisService);
}

} // namespace qv::test
