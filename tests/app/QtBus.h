#pragma once

#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::test {

// A private bus with Qt's connections to it, each as another program would
// hold one; the connections close before the daemon ends.
class QtBus {
public:
    // Nothing when the daemon does not come up; `why` then says why. The bus
    // starts the services described in servicesFolder, and no other.
    [[nodiscard]] static std::unique_ptr<QtBus> start(std::string& why, const std::string& servicesFolder = {});
    QtBus(const QtBus&) = delete;
    QtBus& operator=(const QtBus&) = delete;
    ~QtBus();

    [[nodiscard]] QDBusConnection connect(const QString& name);
    // For fakes that are not Qt's.
    [[nodiscard]] const std::string& address() const { return m_bus.address(); }

private:
    explicit QtBus(const std::string& servicesFolder) : m_bus(servicesFolder) {}

    PrivateBus m_bus;
    QStringList m_connections;
};

// A test with Qt's application and one private bus, skipped where no bus
// daemon comes up.
class OnPrivateBus : public testing::Test {
protected:
    void SetUp() override;

    std::unique_ptr<QtBus> bus;
};

} // namespace qv::test
