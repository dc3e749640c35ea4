#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qv::test {

// The StatusNotifier watcher of a desktop panel, answering as Plasma's does:
// an item is registered by its service name (its object then at
// /StatusNotifierItem) or by its object path (its service then the caller),
// and only while that service is on the bus; a host only by a name
// "org.kde.StatusNotifierHost-…" that is on the bus. Both are forgotten when
// their service leaves, and every change is announced by its signal. Calls
// that register nothing are answered without an error, as Plasma does.
class FakeTrayWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // Serves on the connection and takes the watcher's name.
    explicit FakeTrayWatcher(QDBusConnection bus);
    ~FakeTrayWatcher() override;

    [[nodiscard]] QStringList registeredItems() const { return m_items; }
    [[nodiscard]] bool isHostRegistered() const { return !m_hosts.isEmpty(); }
    [[nodiscard]] int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    [[nodiscard]] bool onBus(const QString& service) const;
    void serviceLeft(const QString& service);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_services;
    QStringList m_items; // "service/path"
    QSet<QString> m_hosts;
};

} // namespace qv::test
