#include "app/linux/FprintBiometrics.h"

#include "core/sys/ALog.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace qv {

namespace {

constexpr const char* fprintService = "net.reactivated.Fprint";
// The model asks from its tick, so a slow daemon must not hold the window.
constexpr int callTimeoutMs = 500;

QString userName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QDBusMessage call(const QString& path, const char* interface, const char* method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(fprintService, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().call(message, QDBus::Block, callTimeoutMs);
}

std::vector<QString> devices()
{
    const QDBusMessage reply = call("/net/reactivated/Fprint/Manager", "net.reactivated.Fprint.Manager", "GetDevices");
    std::vector<QString> paths;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return paths;
    const auto argument = reply.arguments().front().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        argument >> path;
        paths.push_back(path.path());
    }
    argument.endArray();
    return paths;
}

bool hasEnrolledFinger(const QString& device, const QString& user)
{
    const QDBusMessage reply = call(device, "net.reactivated.Fprint.Device", "ListEnrolledFingers", {user});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           !reply.arguments().front().toStringList().isEmpty();
}

} // namespace

bool FprintBiometrics::usable()
{
    if (!QDBusConnection::systemBus().isConnected()) {
        if (!m_reportedMissing)
            ALog::app.info("No system bus: fingerprint unlock counts as unavailable");
        m_reportedMissing = true;
        return false;
    }
    const QString user = userName();
    for (const QString& device : devices()) {
        if (hasEnrolledFinger(device, user))
            return true;
    }
    return false;
}

} // namespace qv
