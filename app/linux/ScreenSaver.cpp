#include "app/linux/ScreenSaver.h"

#include "core/sys/ALog.h"
#include "scene/qt/models/QtValues.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qv {

namespace {

// GNOME Shell answers at once; a desktop silent this long is passed over.
constexpr int answerTimeoutMs = 5000;

QDBusMessage setActive(const ScreenSaverService& saver, bool mayStart)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(text(saver.service), text(saver.path), text(saver.interface), "SetActive");
    call << true;
    call.setAutoStartService(mayStart);
    return call;
}

// GNOME, Cinnamon, MATE and Xfce answer nothing; KDE answers whether it did.
bool declined(const QDBusMessage& reply)
{
    const QList<QVariant> values = reply.arguments();
    return !values.isEmpty() && values.first().typeId() == QMetaType::Bool && !values.first().toBool();
}

} // namespace

ScreenSaverStarter::ScreenSaverStarter(QDBusConnection bus, std::string_view currentDesktop, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
    for (const ScreenSaverService& saver : screenSaverServices(currentDesktop))
        m_services.push_back({saver, isNamedDesktopsOwn(saver, currentDesktop)});
}

void ScreenSaverStarter::start()
{
    if (!m_bus.isConnected()) {
        noneStarted({QStringLiteral("no session bus")});
        return;
    }
    ask(0, {});
}

void ScreenSaverStarter::ask(size_t index, QStringList refusals)
{
    if (index == m_services.size()) {
        noneStarted(refusals);
        return;
    }
    const Candidate& candidate = m_services[index];
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(setActive(candidate.saver, candidate.mayStart), answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, index, refusals = std::move(refusals)](QDBusPendingCallWatcher* done) mutable {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                const ScreenSaverService& saver = m_services[index].saver;
                const QString name = text(saver.service);
                if (reply.type() == QDBusMessage::ReplyMessage && !declined(reply)) {
                    ALog::app.info("Started the screen saver through {}", name.toStdString());
                    Q_EMIT finished(name);
                    return;
                }
                const QString why = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName()
                                                                               : QStringLiteral("declined");
                refusals << name + QStringLiteral(" at ") + text(saver.path) + QStringLiteral(": ") + why;
                ask(index + 1, std::move(refusals));
            });
}

void ScreenSaverStarter::noneStarted(const QStringList& refusals)
{
    if (!m_noneLogged) {
        m_noneLogged = true;
        ALog::app.info("No screen saver on this desktop could be started ({})",
                       refusals.join(QStringLiteral("; ")).toStdString());
    }
    Q_EMIT finished(QString());
}

} // namespace qv
