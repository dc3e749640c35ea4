#include "app/linux/TrayHostWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace qv {

namespace {

constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";
constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* properties = "org.freedesktop.DBus.Properties";

} // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection session, Handlers handlers, QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_handlers(std::move(handlers))
{
    if (!m_session.isConnected()) {
        answer(false);
        return;
    }
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(watcherService), m_session,
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A watcher that comes back knows no items: it must hear of ours again.
        m_present = false;
        ask();
    });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_question;
        answer(false);
    });
    m_session.connect(watcherService, watcherPath, watcherInterface, "StatusNotifierHostRegistered", this,
                      SLOT(hostRegistered()));
    m_session.connect(watcherService, watcherPath, watcherInterface, "StatusNotifierHostUnregistered", this,
                      SLOT(hostUnregistered()));
    ask();
}

void TrayHostWatch::hostRegistered()
{
    ++m_question;
    answer(true);
}

// Another host may still be there.
void TrayHostWatch::hostUnregistered()
{
    ask();
}

void TrayHostWatch::ask()
{
    const int question = ++m_question;
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath, properties, "Get");
    get << QString::fromLatin1(watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(m_session.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (question != m_question)
            return;
        // No watcher on the bus answers with an error: no host either.
        answer(!reply.isError() && reply.value().variant().toBool());
    });
}

void TrayHostWatch::answer(bool present)
{
    const bool first = !m_answered;
    const bool was = m_present;
    m_answered = true;
    m_present = present;
    if (present && !was) {
        if (m_handlers.appeared)
            m_handlers.appeared();
    } else if (!present && first) {
        if (m_handlers.absentAtStart)
            m_handlers.absentAtStart();
    }
}

} // namespace qv
