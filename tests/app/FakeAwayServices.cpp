/*
 * Plays the desktop's screen savers and logind for a test, by owning their bus names and sending
 * the signals a client listens for. Each setter builds one message and sends it without waiting,
 * and keeps no copy of the value. Calls come in for logind's two slots: they record the question,
 * then answer with the session's path or a NoSuchSession error.
 */
#include "tests/app/FakeAwayServices.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace qv::test {

namespace {

constexpr const char* login = "org.freedesktop.login1";
constexpr const char* loginPath = "/org/freedesktop/login1";

QString serviceOf(FakeScreenSavers::Kind kind)
{
    switch (kind) {
    case FakeScreenSavers::Kind::freedesktop: return QStringLiteral("org.freedesktop.ScreenSaver");
    case FakeScreenSavers::Kind::gnome: return QStringLiteral("org.gnome.ScreenSaver");
    case FakeScreenSavers::Kind::cinnamon: return QStringLiteral("org.cinnamon.ScreenSaver");
    case FakeScreenSavers::Kind::mate: return QStringLiteral("org.mate.ScreenSaver");
    }
    return {};
}

} // namespace

FakeScreenSavers::FakeScreenSavers(QDBusConnection bus) : m_bus(std::move(bus))
{
    // One connection owns the four names, so their signals share a sender; path and interface tell
    // the kinds apart.
    for (const Kind kind : {Kind::freedesktop, Kind::gnome, Kind::cinnamon, Kind::mate})
        m_bus.registerService(serviceOf(kind));
}

void FakeScreenSavers::setActive(Kind kind, bool active)
{
    const QString service = serviceOf(kind);
    // The path follows from the name: org.gnome.ScreenSaver gives /org/gnome/ScreenSaver. The name
    // itself serves as the interface.
    QString path = QLatin1Char('/') + service;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActiveChanged"));
    signal << active;
    m_bus.send(signal);
}

FakeLogind::FakeLogind(QDBusConnection bus, QString sessionId, uint processId)
    : m_bus(std::move(bus)), m_sessionId(std::move(sessionId)), m_processId(processId)
{
    // The object comes before the name, so a client that sees the name appear finds the methods
    // there.
    m_bus.registerObject(loginPath, this, QDBusConnection::ExportAllSlots);
    m_bus.registerService(login);
}

QString FakeLogind::sessionPath() const
{
    // The id is appended unescaped, c1 giving .../session/c1, so it must keep to letters, digits
    // and underscores, as a D-Bus path element does.
    return QStringLiteral("/org/freedesktop/login1/session/") + m_sessionId;
}

void FakeLogind::setLockedHint(bool locked)
{
    sessionProperty(QStringLiteral("LockedHint"), locked);
}

void FakeLogind::setIdleHint(bool idle)
{
    sessionProperty(QStringLiteral("IdleHint"), idle);
}

void FakeLogind::requestLock()
{
    sessionSignal("Lock");
}

void FakeLogind::requestUnlock()
{
    sessionSignal("Unlock");
}

void FakeLogind::prepareForSleep(bool sleeping)
{
    // Sent from the manager's path, not the session's. logind gives true before sleep and false
    // after waking.
    QDBusMessage signal = QDBusMessage::createSignal(loginPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    m_bus.send(signal);
}

QDBusObjectPath FakeLogind::GetSession(const QString& id)
{
    // Recorded before the check, so a refused id shows up in calls() too.
    m_calls << QStringLiteral("GetSession(%1)").arg(id);
    if (id != m_sessionId)
        return noSuchSession(QStringLiteral("No session '%1' known").arg(id));
    return QDBusObjectPath(sessionPath());
}

QDBusObjectPath FakeLogind::GetSessionByPID(uint pid)
{
    m_calls << QStringLiteral("GetSessionByPID(%1)").arg(pid);
    if (pid != m_processId)
        return noSuchSession(QStringLiteral("PID %1 does not belong to any known session").arg(pid));
    return QDBusObjectPath(sessionPath());
}

QDBusObjectPath FakeLogind::noSuchSession(const QString& what)
{
    // This answers the call in hand and makes Qt drop the slot's return value, so the empty path
    // below never reaches the caller.
    sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"), what);
    return {};
}

void FakeLogind::sessionProperty(const QString& name, bool value)
{
    QDBusMessage signal = QDBusMessage::createSignal(sessionPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The new value travels in the map; the empty list means no property was invalidated without
    // its value.
    signal << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{name, value}} << QStringList();
    m_bus.send(signal);
}

void FakeLogind::sessionSignal(const char* name)
{
    m_bus.send(QDBusMessage::createSignal(sessionPath(), QStringLiteral("org.freedesktop.login1.Session"),
                                          QString::fromLatin1(name)));
}

} // namespace qv::test
