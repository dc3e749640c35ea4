#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace qv {

// The desktop's screen-lock settings, where its own clock on the lock
// screen or screen saver is switched: opened for the user from the settings
// pages. QML reaches it as the singleton SystemSettings.
class SystemSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SystemSettings(QObject* parent = nullptr) : QObject(parent) {}

    // The programs that show those settings on the desktops named in
    // XDG_CURRENT_DESKTOP (colon-separated, as "ubuntu:GNOME"), the first
    // desktop's first; each is a program and its arguments.
    [[nodiscard]] static std::vector<QStringList> screenLockCommands(const QString& currentDesktop);

    // Starts the first of them that can be started; whether one could. The
    // settings open beside the application, which does not wait for them.
    Q_INVOKABLE bool openScreenLockSettings();
};

} // namespace qv
