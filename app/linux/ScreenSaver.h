#pragma once

#include "core/sys/ScreenSaverServices.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace qv {

// Starts the desktop's screen saver: its own name first, then the others in
// the order of screenSaverServices, until one starts it. GNOME's settings
// daemon owns the freedesktop name yet answers SetActive with NotSupported,
// so that name alone does not do on GNOME. The bus may start the screen saver
// of the desktop that XDG_CURRENT_DESKTOP names when it is not running
// (GNOME's quits whenever GNOME Shell restarts), never another desktop's. A
// desktop where none starts it is logged once; the menu item then does
// nothing.
class ScreenSaverStarter final : public QObject {
    Q_OBJECT

public:
    ScreenSaverStarter(QDBusConnection bus, std::string_view currentDesktop, QObject* parent = nullptr);

    // Asks without waiting; finished() tells the outcome.
    void start();

Q_SIGNALS:
    // The name that started the screen saver, or empty when none did.
    void finished(const QString& service);

private:
    void ask(size_t index, QStringList refusals);
    void noneStarted(const QStringList& refusals);

    struct Candidate {
        ScreenSaverService saver;
        bool mayStart; // the bus may start it when it is not running
    };

    QDBusConnection m_bus;
    std::vector<Candidate> m_services;
    bool m_noneLogged = false;
};

} // namespace qv
