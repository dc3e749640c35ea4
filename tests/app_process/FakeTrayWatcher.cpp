#include "tests/app_process/FakeTrayWatcher.h"

#include <QDBusConnectionInterface>

namespace qv::test {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString hostPrefix = QStringLiteral("org.kde.StatusNotifierHost-");

} // namespace

FakeTrayWatcher::FakeTrayWatcher(QDBusConnection bus)
    : m_bus(std::move(bus)), m_services(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_services, &QDBusServiceWatcher::serviceUnregistered, this, &FakeTrayWatcher::serviceLeft);
    m_bus.registerObject(watcherPath, this,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                             QDBusConnection::ExportAllProperties);
    m_bus.registerService(watcherService);
}

FakeTrayWatcher::~FakeTrayWatcher()
{
    m_bus.unregisterService(watcherService);
    m_bus.unregisterObject(watcherPath);
}

void FakeTrayWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath)
{
    const bool byPath = serviceOrPath.startsWith(QLatin1Char('/'));
    const QString service = byPath ? message().service() : serviceOrPath;
    const QString item = service + (byPath ? serviceOrPath : itemPath);
    if (m_items.contains(item) || !onBus(service))
        return;
    m_services.addWatchedService(service);
    m_items << item;
    Q_EMIT StatusNotifierItemRegistered(item);
}

void FakeTrayWatcher::RegisterStatusNotifierHost(const QString& service)
{
    if (!service.contains(hostPrefix) || m_hosts.contains(service) || !onBus(service))
        return;
    m_services.addWatchedService(service);
    m_hosts.insert(service);
    Q_EMIT StatusNotifierHostRegistered();
}

bool FakeTrayWatcher::onBus(const QString& service) const
{
    return m_bus.interface()->isServiceRegistered(service).value();
}

void FakeTrayWatcher::serviceLeft(const QString& service)
{
    m_services.removeWatchedService(service);
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        const QString item = m_items[i];
        if (item.startsWith(service + QLatin1Char('/'))) {
            m_items.removeAt(i);
            Q_EMIT StatusNotifierItemUnregistered(item);
        }
    }
    if (m_hosts.remove(service))
        Q_EMIT StatusNotifierHostUnregistered();
}

} // namespace qv::test
