#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv::test {

// The desktop's screen savers as seen on the session bus: freedesktop's,
// GNOME's, Cinnamon's and MATE's, each announcing ActiveChanged from its own
// name.
class FakeScreenSavers {
public:
    enum class Kind { freedesktop, gnome, cinnamon, mate };

    explicit FakeScreenSavers(QDBusConnection bus);
    void setActive(Kind kind, bool active);

private:
    QDBusConnection m_bus;
};

// logind on the system bus: one login session with its lock state, and the
// machine's sleep. It answers which session is ours by id or by process.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    FakeLogind(QDBusConnection bus, QString sessionId, uint processId);

    [[nodiscard]] QString sessionPath() const;
    // The session's LockedHint changes, as the lock screen reports it.
    void setLockedHint(bool locked);
    // Another property of the session changes; not a lock.
    void setIdleHint(bool idle);
    // Asks the session's lock screen to lock or unlock.
    void requestLock();
    void requestUnlock();
    void prepareForSleep(bool sleeping);

    // The manager's methods called so far, with their argument.
    [[nodiscard]] const QStringList& calls() const { return m_calls; }

public Q_SLOTS:
    QDBusObjectPath GetSession(const QString& id);
    QDBusObjectPath GetSessionByPID(uint pid);

private:
    QDBusObjectPath noSuchSession(const QString& what);
    void sessionProperty(const QString& name, bool value);
    void sessionSignal(const char* name);

    QDBusConnection m_bus;
    QString m_sessionId;
    uint m_processId;
    QStringList m_calls;
};

} // namespace qv::test
