#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>


namespace qv::test {

// xdg-desktop-portal's Settings interface at /org/freedesktop/portal/desktop
// under org.freedesktop.portal.Desktop, answering as the real portal does:
// - version 1 (Debian 12's portal) has Read and ReadAll only, so ReadOne is an
//   unknown method; version 2 adds ReadOne;
// - Read gives the value wrapped in a second variant, as the portal passes on
//   its desktop backend's answer; ReadOne and SettingChanged wrap it once;
// - a namespace or key it does not hold is org.freedesktop.portal.Error.NotFound.
class FakeDesktopPortal : public QDBusVirtualObject {
public:
    FakeDesktopPortal(QDBusConnection bus, uint version);
    ~FakeDesktopPortal() override;

    // Offers a setting without announcing it, as held before anyone asked.
    void offer(const QString& group, const QString& key, const QVariant& value);
    // Changes a setting and announces it through SettingChanged.
    void change(const QString& group, const QString& key, const QVariant& value);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    [[nodiscard]] QDBusMessage answer(const QDBusMessage& call) const;
    [[nodiscard]] QDBusMessage read(const QDBusMessage& call, bool wrappedTwice) const;
    [[nodiscard]] QDBusMessage readAll(const QDBusMessage& call) const;
    [[nodiscard]] QDBusMessage property(const QDBusMessage& call) const;

    QDBusConnection m_bus;
    uint m_version;
    QMap<QString, QVariantMap> m_settings;
};

} // namespace qv::test
