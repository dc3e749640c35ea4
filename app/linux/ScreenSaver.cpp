#include "app/linux/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace qv {

void startScreenSaver()
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                       "org.freedesktop.ScreenSaver", "SetActive");
    call << true;
    // Nothing to report when it fails: the menu item simply does nothing.
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace qv
