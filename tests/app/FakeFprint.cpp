/*
 * Serves a fingerprint manager and its readers as separate bus objects, with a reader's place in
 * the given list as its number in the path. Calls are counted or recorded as they arrive, so a
 * test can check what was asked. While answers are held, GetDevices stores its calls, and
 * release() replies to them later.
 */
#include "tests/app/FakeFprint.h"

namespace qv::test {

namespace {

const QString service = QStringLiteral("net.reactivated.Fprint");
const QString managerPath = QStringLiteral("/net/reactivated/Fprint/Manager");

QString devicePath(size_t i)
{
    return QStringLiteral("/net/reactivated/Fprint/Device/%1").arg(i);
}

} // namespace

QStringList FakeFprintDevice::ListEnrolledFingers(const QString& username)
{
    // The name is noted but not compared: any user gets the same fingers.
    m_askedFor << username;
    // After an error reply Qt ignores the return value, so the empty list below is not sent as a
    // second answer.
    if (m_fingers.isEmpty())
        sendErrorReply(QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints"),
                       QStringLiteral("Failed to discover prints"));
    return m_fingers;
}

FakeFprint::FakeFprint(QDBusConnection bus, const std::vector<QStringList>& readers) : m_bus(std::move(bus))
{
    for (size_t i = 0; i < readers.size(); ++i) {
        m_readers.push_back(std::make_unique<FakeFprintDevice>(readers[i]));
        m_bus.registerObject(devicePath(i), m_readers.back().get(), QDBusConnection::ExportAllSlots);
    }
    m_bus.registerObject(managerPath, this, QDBusConnection::ExportAllSlots);
    m_bus.registerService(service);
}

FakeFprint::~FakeFprint()
{
    // The name goes first, then the objects, while the readers they point to still exist.
    m_bus.unregisterService(service);
    m_bus.unregisterObject(managerPath);
    for (size_t i = 0; i < m_readers.size(); ++i)
        m_bus.unregisterObject(devicePath(i));
}

QList<QDBusObjectPath> FakeFprint::GetDevices()
{
    ++m_devicesAsked;
    if (m_holding) {
        // Qt then sends no reply when the slot returns; the stored message is what release() needs
        // to address its answer.
        setDelayedReply(true);
        m_held.push_back(message());
    }
    return paths();
}

// fprintd's error when no reader is connected.
QDBusObjectPath FakeFprint::GetDefaultDevice()
{
    if (m_readers.empty()) {
        sendErrorReply(QStringLiteral("net.reactivated.Fprint.Error.NoSuchDevice"),
                       QStringLiteral("No devices available"));
        return {};
    }
    return QDBusObjectPath(devicePath(0));
}

void FakeFprint::release()
{
    // Cleared first, so later calls are answered at once.
    m_holding = false;
    for (const QDBusMessage& call : m_held)
        m_bus.send(call.createReply(QVariant::fromValue(paths())));
    m_held.clear();
}

QList<QDBusObjectPath> FakeFprint::paths() const
{
    QList<QDBusObjectPath> list;
    for (size_t i = 0; i < m_readers.size(); ++i)
        list << QDBusObjectPath(devicePath(i));
    return list;
}

} // namespace qv::test
