#include "tests/app/PropertiesSpy.h"

namespace qv::test {

PropertiesSpy::PropertiesSpy(QDBusConnection bus, const QString& service, const QString& path)
{
    bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void PropertiesSpy::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    changes.push_back({interface, changed});
}

} // namespace qv::test
