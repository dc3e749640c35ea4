#include "app/linux/SingleInstance.h"

#include "core/sys/ALog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace qv {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        ALog::app.info("No session bus: starting without the single-instance check, the media controls, the "
                       "screen saver's start and stop and the desktop portal's colour scheme and contrast");
        return Role::alone;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        ALog::app.error("Cannot register {} on the session bus", objectPath);
        return Role::alone;
    }
    if (bus.registerService(serviceName))
        return Role::first;
    bus.unregisterObject(objectPath);
    return Role::second;
}

bool SingleInstance::forward(const QStringList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, "Command");
    call << arguments;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        ALog::app.error("Cannot reach the running Quorvalent: {}", reply.errorMessage().toStdString());
        return false;
    }
    return true;
}

void SingleInstance::Command(const QStringList& arguments)
{
    ALog::app.info("Command from another launch: [{}]", arguments.join(' ').toStdString());
    Q_EMIT commandReceived(arguments);
}

} // namespace qv
