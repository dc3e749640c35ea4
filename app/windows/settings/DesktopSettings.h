#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The desktop's own settings pages that the settings window sends the user
// to. QML makes the one instance.
class DesktopSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The page where the screen's blank and lock delays are set; nothing
    // happens when the desktop has none or it cannot be started.
    Q_INVOKABLE static void openScreenSaverSettings();
};

} // namespace qv
