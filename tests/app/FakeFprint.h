#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::test {

// One reader of fprintd: ListEnrolledFingers answers the fingers enrolled,
// or, as fprintd does for a user without any, the error NoEnrolledPrints.
class FakeFprintDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Device")

public:
    explicit FakeFprintDevice(QStringList fingers) : m_fingers(std::move(fingers)) {}
    [[nodiscard]] const QStringList& askedFor() const { return m_askedFor; }

public Q_SLOTS:
    QStringList ListEnrolledFingers(const QString& username);

private:
    QStringList m_fingers;
    QStringList m_askedFor;
};

// fprintd on the system bus: its manager lists the readers, each with the
// fingers given. The manager may hold its answers until the test lets them
// go, as a daemon that the bus is still starting would.
class FakeFprint : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Manager")

public:
    // The fingers enrolled on each reader, one list a reader.
    FakeFprint(QDBusConnection bus, const std::vector<QStringList>& readers);
    ~FakeFprint() override;

    void holdAnswers() { m_holding = true; }
    // Sends every answer held so far, and holds no more.
    void release();
    [[nodiscard]] size_t held() const { return m_held.size(); }
    [[nodiscard]] int devicesAsked() const { return m_devicesAsked; }
    [[nodiscard]] const FakeFprintDevice& reader(size_t i) const { return *m_readers[i]; }

public Q_SLOTS:
    QList<QDBusObjectPath> GetDevices();
    QDBusObjectPath GetDefaultDevice();

private:
    [[nodiscard]] QList<QDBusObjectPath> paths() const;

    QDBusConnection m_bus;
    std::vector<std::unique_ptr<FakeFprintDevice>> m_readers;
    bool m_holding = false;
    std::vector<QDBusMessage> m_held;
    int m_devicesAsked = 0;
};

} // namespace qv::test
