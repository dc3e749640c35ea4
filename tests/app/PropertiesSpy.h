#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace qv::test {

// Keeps every PropertiesChanged that an object on the bus sends, as a
// desktop's media controls would hear them.
class PropertiesSpy : public QObject {
    Q_OBJECT

public:
    PropertiesSpy(QDBusConnection bus, const QString& service, const QString& path);

    struct Change {
        QString interface;
        QVariantMap changed;
    };
    std::vector<Change> changes;

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};

} // namespace qv::test
