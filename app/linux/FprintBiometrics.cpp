#include "app/linux/FprintBiometrics.h"

#include "core/sys/ALog.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <pwd.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr const char* fprintService = "net.reactivated.Fprint";
constexpr const char* managerPath = "/net/reactivated/Fprint/Manager";
constexpr const char* managerInterface = "net.reactivated.Fprint.Manager";
constexpr const char* deviceInterface = "net.reactivated.Fprint.Device";
// fprintd's answer for a reader on which this user has no finger: no
// fingerprint, and nothing to report.
constexpr const char* noEnrolledPrints = "net.reactivated.Fprint.Error.NoEnrolledPrints";

QString loginName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QDBusMessage methodCall(const QString& path, const char* interface, const char* method)
{
    return QDBusMessage::createMethodCall(fprintService, path, interface, method);
}

} // namespace

FprintBiometrics::FprintBiometrics(QDBusConnection system, QString user, QObject* parent)
    : QObject(parent), m_system(std::move(system)), m_user(user.isEmpty() ? loginName() : std::move(user))
{
}

void FprintBiometrics::check(std::function<void(bool usable)> answer)
{
    if (!m_system.isConnected()) {
        reportMissing("no system bus", "No system bus: fingerprint unlock counts as unavailable");
        answer(false);
        return;
    }
    m_waiting.push_back(std::move(answer));
    if (m_waiting.size() == 1)
        askDevices();
}

void FprintBiometrics::askDevices()
{
    whenAnswered(m_system.asyncCall(methodCall(managerPath, managerInterface, "GetDevices")),
                 [this](const QDBusPendingCall& call) {
                     const QDBusPendingReply<QList<QDBusObjectPath>> reply = call;
                     if (reply.isError()) {
                         reportMissing(reply.error().name().toStdString(),
                                       "No fingerprint service (fprintd) answers on the system bus (" +
                                           reply.error().message().toStdString() +
                                           "): fingerprint unlock counts as unavailable");
                         finish(false);
                         return;
                     }
                     std::vector<QString> devices;
                     for (const QDBusObjectPath& path : reply.value())
                         devices.push_back(path.path());
                     askFingers(devices);
                 });
}

// Usable as soon as one reader has a finger of this user.
void FprintBiometrics::askFingers(const std::vector<QString>& devices)
{
    m_devicesLeft = static_cast<int>(devices.size());
    if (devices.empty()) {
        finish(false);
        return;
    }
    for (const QString& device : devices) {
        QDBusMessage list = methodCall(device, deviceInterface, "ListEnrolledFingers");
        list << m_user;
        whenAnswered(m_system.asyncCall(list), [this](const QDBusPendingCall& call) {
            const QDBusPendingReply<QStringList> reply = call;
            if (reply.isError() && reply.error().name() != QLatin1String(noEnrolledPrints))
                reportMissing(reply.error().name().toStdString(),
                              "fprintd does not list the enrolled fingers (" + reply.error().message().toStdString() +
                                  "): that reader counts as without fingers");
            if (!reply.isError() && !reply.value().isEmpty())
                finish(true);
            else if (--m_devicesLeft == 0)
                finish(false);
        });
    }
}

void FprintBiometrics::whenAnswered(const QDBusPendingCall& call,
                                    std::function<void(const QDBusPendingCall&)> then)
{
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, check = m_check, then = std::move(then)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (check == m_check)
                    then(*done);
            });
}

void FprintBiometrics::finish(bool usable)
{
    // Later replies of this check are stale from here on.
    ++m_check;
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_waiting);
    for (const auto& answer : waiting)
        answer(usable);
}

void FprintBiometrics::reportMissing(const std::string& cause, const std::string& text)
{
    if (m_reported.insert(cause).second)
        ALog::app.info("{}", text);
}

} // namespace qv
