#include "app/linux/PortalAppearance.h"

#include "core/sys/ALog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qv {

namespace {

constexpr const char* service = "org.freedesktop.portal.Desktop";
constexpr const char* path = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceGroup = "org.freedesktop.appearance";
// What the portal answers for a key it does not offer.
constexpr const char* notFound = "org.freedesktop.portal.Error.NotFound";

// Read answers with the value wrapped in a second variant where a desktop's
// own portal backend holds the setting; ReadOne and SettingChanged with one.
std::optional<uint32_t> numberIn(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return value.toUInt();
}

} // namespace

PortalAppearance::PortalAppearance(QDBusConnection session, Heard heard, QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_heard(std::move(heard))
{
    // QtDBus finds the slot's parameter types by name, and Qt 6 knows
    // QDBusVariant by name only once it is registered: without this the
    // subscription fails silently and no change is ever heard.
    qRegisterMetaType<QDBusVariant>();
    // Also hears a portal that starts later.
    if (!m_session.connect(service, path, settingsInterface, "SettingChanged", this,
                           SLOT(settingChanged(QString, QString, QDBusVariant))))
        ALog::app.error("Cannot follow the desktop portal's setting changes ({}): the colour scheme and contrast are "
                       "read once",
                       m_session.lastError().message().toStdString());
    for (const char* key : {colorSchemeKey, contrastKey}) {
        m_waiting.insert(QString::fromLatin1(key));
        read(QString::fromLatin1(key), true);
    }
}

// ReadOne first; the portals of a few years ago have only Read.
void PortalAppearance::read(const QString& key, bool readOne)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, settingsInterface, readOne ? "ReadOne" : "Read");
    call << QString::fromLatin1(appearanceGroup) << key;
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, readOne](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        readFinished(key, readOne, done->reply());
    });
}

void PortalAppearance::readFinished(const QString& key, bool readOne, const QDBusMessage& reply)
{
    // A change heard meanwhile is newer than this answer.
    if (!m_waiting.contains(key))
        return;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString error = reply.errorName();
        if (readOne && error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            return read(key, false);
        if (error != QLatin1String(notFound))
            lacksPortal(reply.errorMessage());
        m_waiting.remove(key);
        m_heard(key, std::nullopt);
        return;
    }
    m_waiting.remove(key);
    m_heard(key, reply.arguments().isEmpty() ? std::nullopt : numberIn(reply.arguments().constFirst()));
}

void PortalAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != QLatin1String(appearanceGroup) ||
        (key != QLatin1String(colorSchemeKey) && key != QLatin1String(contrastKey)))
        return;
    m_waiting.remove(key);
    m_heard(key, numberIn(value.variant()));
}

void PortalAppearance::lacksPortal(const QString& why)
{
    if (m_loggedMissing)
        return;
    m_loggedMissing = true;
    ALog::app.info("No desktop portal settings on the session bus ({}): the colour scheme and contrast follow "
                   "GNOME's settings, where installed",
                   why.toStdString());
}

} // namespace qv
