#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qv {

// The desktop portal's appearance settings (org.freedesktop.appearance:
// "color-scheme" and "contrast"), read once without waiting and then followed
// through the portal's SettingChanged signal. GNOME's and KDE's portals both
// answer here. A key the portal does not offer, or a portal that is not
// there, is heard as nothing; the missing portal is logged once.
class PortalAppearance final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* colorSchemeKey = "color-scheme";
    static constexpr const char* contrastKey = "contrast";

    // `heard` gets each key's value, or nothing when the portal has none.
    using Heard = std::function<void(const QString& key, std::optional<uint32_t> value)>;

    PortalAppearance(QDBusConnection session, Heard heard, QObject* parent = nullptr);

    // Whether the first answer for every key has come.
    [[nodiscard]] bool answered() const { return m_waiting.isEmpty(); }

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& key, bool readOne);
    void readFinished(const QString& key, bool readOne, const QDBusMessage& reply);
    void lacksPortal(const QString& why);

    QDBusConnection m_session;
    Heard m_heard;
    QSet<QString> m_waiting;
    bool m_loggedMissing = false;
};

} // namespace qv
