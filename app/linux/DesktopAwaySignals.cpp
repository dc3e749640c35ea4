#include "app/linux/DesktopAwaySignals.h"

#include "core/sys/ALog.h"
#include "core/sys/ScreenSaverServices.h"
#include "scene/qt/models/QtValues.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace qv {

namespace {

constexpr const char* login = "org.freedesktop.login1";
constexpr const char* loginPath = "/org/freedesktop/login1";
constexpr const char* loginManager = "org.freedesktop.login1.Manager";
constexpr const char* loginSession = "org.freedesktop.login1.Session";
constexpr const char* properties = "org.freedesktop.DBus.Properties";

} // namespace

DesktopAwaySignals::DesktopAwaySignals(QDBusConnection session, QDBusConnection system, QString sessionId,
                                       std::string_view currentDesktop, QObject* parent)
    : QObject(parent),
      m_session(std::move(session)),
      m_system(std::move(system)),
      m_sessionId(std::move(sessionId)),
      m_keeper(m_session, currentDesktop)
{
}

void DesktopAwaySignals::observe(Handlers handlers)
{
    m_handlers = std::move(handlers);
    watchScreenSavers();
    watchSleep();
    findSession(m_sessionId.isEmpty());
}

void DesktopAwaySignals::watchScreenSavers()
{
    if (!m_session.isConnected()) {
        // The application says once, at start, what goes without the bus.
        ALog::app.debug("No session bus: the screen saver's start and stop go unnoticed");
        return;
    }
    // Every desktop's, whatever XDG_CURRENT_DESKTOP says: a name nobody owns
    // costs only the subscription. Each follows its name from owner to owner,
    // so a screen saver that quits and comes back is heard again.
    for (const ScreenSaverService& saver : screenSaverServices({})) {
        m_session.connect(text(saver.service), text(saver.path), text(saver.interface), "ActiveChanged", this,
                          SLOT(screenSaverActiveChanged(bool)));
    }
    m_keeper.keep();
}

void DesktopAwaySignals::watchSleep()
{
    if (!m_system.isConnected()) {
        ALog::app.info("No system bus: locking, unlocking and sleep go unnoticed");
        return;
    }
    m_system.connect(login, loginPath, loginManager, "PrepareForSleep", this, SLOT(prepareForSleep(bool)));
}

// Asked without waiting, so a slow logind never holds up the start.
void DesktopAwaySignals::findSession(bool byProcess)
{
    if (!m_system.isConnected()) {
        m_sessionSearchEnded = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(login, loginPath, loginManager,
                                                       byProcess ? "GetSessionByPID" : "GetSession");
    if (byProcess)
        call << static_cast<uint>(::getpid());
    else
        call << m_sessionId;
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, byProcess](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *done;
        if (!reply.isError())
            watchSession(reply.value().path());
        else if (!byProcess)
            findSession(true);
        else
            endSessionSearch(reply.error().message());
    });
}

void DesktopAwaySignals::watchSession(const QString& path)
{
    m_system.connect(login, path, properties, "PropertiesChanged", this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    m_system.connect(login, path, loginSession, "Lock", this, SLOT(sessionLock()));
    m_system.connect(login, path, loginSession, "Unlock", this, SLOT(sessionUnlock()));
    m_sessionPath = path;
    m_sessionSearchEnded = true;
}

void DesktopAwaySignals::endSessionSearch(const QString& why)
{
    ALog::app.info("No login session from logind ({}): locking and unlocking go unnoticed", why.toStdString());
    m_sessionSearchEnded = true;
}

void DesktopAwaySignals::screenSaverActiveChanged(bool active)
{
    run(active ? m_handlers.screenSaverStarted : m_handlers.screenSaverStopped);
}

void DesktopAwaySignals::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                  const QStringList&)
{
    if (interface != QLatin1String(loginSession))
        return;
    const auto hint = changed.find(QStringLiteral("LockedHint"));
    if (hint != changed.end())
        run(hint->toBool() ? m_handlers.locked : m_handlers.unlocked);
}

void DesktopAwaySignals::sessionLock()
{
    run(m_handlers.locked);
}

void DesktopAwaySignals::sessionUnlock()
{
    run(m_handlers.unlocked);
}

void DesktopAwaySignals::prepareForSleep(bool sleeping)
{
    run(sleeping ? m_handlers.displaysSlept : m_handlers.displaysWoke);
}

void DesktopAwaySignals::run(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

} // namespace qv
