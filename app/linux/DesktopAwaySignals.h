#pragma once

#include "app/linux/ScreenSaverKeeper.h"
#include "app/model/Services.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv {

// The desktop's away signals: the screen saver's ActiveChanged on the session
// bus (each desktop's own and freedesktop's, followed through every restart;
// the named desktop's own is kept running), and on the system bus logind's view of
// this login session (its LockedHint, its Lock and Unlock) and of sleep
// (PrepareForSleep). Every source is optional: a desktop without one still
// reports through the others, and a missing one is logged once.
class DesktopAwaySignals final : public QObject, public AwaySignals {
    Q_OBJECT

public:
    // sessionId: logind's id of this login session (XDG_SESSION_ID); when
    // empty or unknown to logind, the session of this process is asked for.
    // currentDesktop: XDG_CURRENT_DESKTOP, whose screen saver is kept running.
    DesktopAwaySignals(QDBusConnection session, QDBusConnection system, QString sessionId,
                       std::string_view currentDesktop, QObject* parent = nullptr);

    void observe(Handlers handlers) override;

    // logind's object path of the login session once it is known; lock and
    // unlock are followed from then on.
    [[nodiscard]] const QString& sessionPath() const { return m_sessionPath; }
    // Whether the search for that session has ended, found or not.
    [[nodiscard]] bool sessionSearchEnded() const { return m_sessionSearchEnded; }

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void sessionLock();
    void sessionUnlock();
    void prepareForSleep(bool sleeping);

private:
    void watchScreenSavers();
    void watchSleep();
    void findSession(bool byProcess);
    void watchSession(const QString& path);
    void endSessionSearch(const QString& why);
    static void run(const std::function<void()>& handler);

    QDBusConnection m_session;
    QDBusConnection m_system;
    QString m_sessionId;
    ScreenSaverKeeper m_keeper;
    Handlers m_handlers;
    QString m_sessionPath;
    bool m_sessionSearchEnded = false;
};

} // namespace qv
