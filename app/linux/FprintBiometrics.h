#pragma once

#include "app/model/Services.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <set>
#include <string>
#include <vector>

class QDBusPendingCall;

namespace qv {

// Fingerprint unlock is usable when fprintd on the system bus has a reader
// with at least one finger enrolled for this user. fprintd is started on
// demand by the bus, which can take seconds, so every call is asynchronous;
// a check asked while one runs shares its answer.
class FprintBiometrics final : public QObject, public Biometrics {
    Q_OBJECT

public:
    // `user` is whose fingers count: this user's login name by default.
    explicit FprintBiometrics(QDBusConnection system = QDBusConnection::systemBus(), QString user = {},
                              QObject* parent = nullptr);

    void check(std::function<void(bool usable)> answer) override;

private:
    void askDevices();
    void askFingers(const std::vector<QString>& devices);
    // Runs `then` with the reply when it comes, unless a newer check began.
    void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> then);
    void finish(bool usable);
    // Once per cause: the answer is asked again every minute.
    void reportMissing(const std::string& cause, const std::string& text);

    QDBusConnection m_system;
    QString m_user;
    // Who waits for the check that runs now; empty when none runs.
    std::vector<std::function<void(bool)>> m_waiting;
    int m_check = 0;
    int m_devicesLeft = 0;
    std::set<std::string> m_reported;
};

} // namespace qv
