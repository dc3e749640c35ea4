#include "app/linux/ScreenSaverKeeper.h"

#include "core/sys/ALog.h"
#include "core/sys/ScreenSaverServices.h"
#include "scene/qt/models/QtValues.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <algorithm>

namespace qv {

namespace {

// What the bus says when no service file names the service.
const QString notStartable = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");

QStringList ownServices(std::string_view currentDesktop)
{
    QStringList services;
    for (const ScreenSaverService& saver : screenSaverServices(currentDesktop)) {
        const QString name = text(saver.service);
        if (isNamedDesktopsOwn(saver, currentDesktop) && !services.contains(name))
            services << name;
    }
    return services;
}

} // namespace

ScreenSaverKeeper::ScreenSaverKeeper(QDBusConnection session, std::string_view currentDesktop, QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_services(ownServices(currentDesktop))
{
}

void ScreenSaverKeeper::keep()
{
    if (!m_session.isConnected() || m_services.isEmpty())
        return;
    auto* watcher = new QDBusServiceWatcher(this);
    watcher->setConnection(m_session);
    watcher->setWatchedServices(m_services);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &ScreenSaverKeeper::appeared);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &ScreenSaverKeeper::vanished);
    for (const QString& service : m_services)
        start(service);
}

// Asked without waiting: a screen saver takes its time to come up.
void ScreenSaverKeeper::start(const QString& service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    call << service << 0u;
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, service](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (!reply.isError())
            return; // running now, or already; followed from here
        if (reply.error().name() == notStartable)
            return; // not a service of the bus: it comes by itself or not at all
        ALog::app.debug("Could not start the screen saver {} ({})", service.toStdString(),
                        reply.error().message().toStdString());
        startLater(service);
    });
}

void ScreenSaverKeeper::appeared(const QString& service)
{
    m_kept[service].running.start();
}

void ScreenSaverKeeper::vanished(const QString& service)
{
    Kept& kept = m_kept[service];
    if (kept.running.isValid() && kept.running.elapsed() >= goodRunMs)
        kept.retryMs = firstRetryMs;
    kept.running.invalidate();
    // Told once per series: a screen saver that cannot stay quits again and again.
    if (kept.retryMs == firstRetryMs)
        ALog::app.info("The screen saver {} quit; asking the bus to start it again", service.toStdString());
    startLater(service);
}

// Each pause is twice the one before, up to the longest.
void ScreenSaverKeeper::startLater(const QString& service)
{
    Kept& kept = m_kept[service];
    const int pause = kept.retryMs;
    kept.retryMs = std::min(kept.retryMs * 2, longestRetryMs);
    QTimer::singleShot(pause, this, [this, service] {
        if (!m_kept[service].running.isValid())
            start(service);
    });
}

} // namespace qv
