#include "tests/app/QtBus.h"

#include <stdexcept>

namespace qv::test {

std::unique_ptr<QtBus> QtBus::start(std::string& why, const std::string& servicesFolder)
{
    try {
        return std::unique_ptr<QtBus>(new QtBus(servicesFolder));
    } catch (const std::exception& error) {
        why = error.what();
        return nullptr;
    }
}

QtBus::~QtBus()
{
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
}

QDBusConnection QtBus::connect(const QString& name)
{
    // Connection names are global to the program: the address keeps two
    // buses' connections apart.
    const QString address = QString::fromStdString(m_bus.address());
    const QString unique = name + QLatin1Char('@') + address;
    m_connections << unique;
    return QDBusConnection::connectToBus(address, unique);
}

} // namespace qv::test
