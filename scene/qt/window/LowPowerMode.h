#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qv {

// Whether the system saves power: moving pictures of the scene (the video
// wallpaper) hold still while it does. The application keeps it up to date
// from the desktop; off until told otherwise.
class LowPowerMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool on READ on NOTIFY changed)

public:
    // The one of the process, which every engine shares.
    [[nodiscard]] static LowPowerMode& instance();
    static LowPowerMode* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] bool on() const { return m_on; }
    void setOn(bool on);

Q_SIGNALS:
    void changed();

private:
    LowPowerMode() = default;

    bool m_on = false;
};

} // namespace qv
