/*
 * Answers the portal's settings calls by hand from a map of group to key to value, so that replies
 * can differ by version and in how deeply a value is wrapped. A method call enters at
 * handleMessage, answer picks the handler by interface and member, and the message it returns,
 * reply or error, is sent back. Tests fill the map through offer or change, and the handlers read
 * it afresh at each call. The version is fixed at construction.
 */
#include "tests/app/FakeDesktopPortal.h"

#include <QDBusMetaType>
#include <QDBusVariant>

namespace qv::test {

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage notFound(const QDBusMessage& call)
{
    return call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                 QStringLiteral("Requested setting not found"));
}

// GDBus's words for a call its interface does not have.
QDBusMessage unknownMethod(const QDBusMessage& call)
{
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                 QStringLiteral("No such method \u201c%1\u201d").arg(call.member()));
}

// The text quotes the signature received: Read called with a single string is told that “(s)” does
// not match.
QDBusMessage invalidArgs(const QDBusMessage& call)
{
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                 QStringLiteral("Type of message, \u201c(%1)\u201d, does not match the expected type")
                                     .arg(call.signature()));
}

} // namespace

FakeDesktopPortal::FakeDesktopPortal(QDBusConnection bus, uint version) : m_bus(std::move(bus)), m_version(version)
{
    // readAll sends this nested map as a{sa{sv}}, which Qt can marshal only once the type is
    // registered.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    // SingleNode limits the object to this exact path; calls to paths below it do not arrive here.
    // The name is claimed last, when calls can already be answered.
    m_bus.registerVirtualObject(path, this, QDBusConnection::SingleNode);
    m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    // The reverse of construction: the name goes first, so clients see the service leave before
    // its object does.
    m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    m_bus.unregisterObject(path);
}

void FakeDesktopPortal::offer(const QString& group, const QString& key, const QVariant& value)
{
    // A group is created with its first key, and a key already there takes the new value.
    m_settings[group][key] = value;
}

void FakeDesktopPortal::change(const QString& group, const QString& key, const QVariant& value)
{
    // Stored before the signal goes out, so a client that reads on hearing it gets the new value.
    // An unchanged value is announced as well.
    offer(group, key, value);
    QDBusMessage signal = QDBusMessage::createSignal(path, settingsInterface, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    m_bus.send(signal);
}

QString FakeDesktopPortal::introspect(const QString&) const
{
    QString readOne;
    // The same version limit as in answer(), so the description and the behaviour must change
    // together.
    if (m_version >= 2)
        readOne = QStringLiteral(R"(<method name="ReadOne"><arg type="s" name="namespace" direction="in"/>)"
                                 R"(<arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/>)"
                                 R"(</method>)");
    return QStringLiteral(R"(<interface name="org.freedesktop.portal.Settings">)"
                          R"(<method name="ReadAll"><arg type="as" name="namespaces" direction="in"/>)"
                          R"(<arg type="a{sa{sv}}" name="value" direction="out"/></method>)"
                          R"(<method name="Read"><arg type="s" name="namespace" direction="in"/>)"
                          R"(<arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/>)"
                          R"(</method>)") +
           readOne +
           QStringLiteral(R"(<signal name="SettingChanged"><arg type="s" name="namespace"/><arg type="s" name="key"/>)"
                          R"(<arg type="v" name="value"/></signal>)"
                          R"(<property name="version" type="u" access="read"/></interface>)");
}

bool FakeDesktopPortal::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    // False tells Qt that the message was not handled here. True means a reply has been sent, so
    // each method call must yield exactly one message from answer().
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    m_bus.send(answer(message));
    return true;
}

QDBusMessage FakeDesktopPortal::answer(const QDBusMessage& call) const
{
    if (call.interface() == properties)
        return property(call);
    // A call that names no interface ends here as well, even when its member is Read.
    if (call.interface() != settingsInterface)
        return unknownMethod(call);
    if (call.member() == QLatin1String("Read"))
        return read(call, true);
    // In version 1 ReadOne fails this test and falls through to the unknown method error, which is
    // how a client learns to use Read.
    if (call.member() == QLatin1String("ReadOne") && m_version >= 2)
        return read(call, false);
    if (call.member() == QLatin1String("ReadAll"))
        return readAll(call);
    return unknownMethod(call);
}

QDBusMessage FakeDesktopPortal::read(const QDBusMessage& call, bool wrappedTwice) const
{
    // Checked first because at(0) and at(1) below need two arguments, and both must be strings.
    if (call.signature() != QLatin1String("ss"))
        return invalidArgs(call);
    const QString group = call.arguments().at(0).toString();
    const QString key = call.arguments().at(1).toString();
    const auto found = m_settings.constFind(group);
    if (found == m_settings.constEnd() || !found->contains(key))
        return notFound(call);
    const QVariant value = found->value(key);
    // For a stored 1, once is a variant holding 1, and the doubled form is a variant holding a
    // variant holding 1. The reply's signature is v both ways, so a client notices the difference
    // only on unpacking.
    const QVariant once = QVariant::fromValue(QDBusVariant(value));
    return call.createReply(wrappedTwice ? QVariant::fromValue(QDBusVariant(once)) : once);
}

QDBusMessage FakeDesktopPortal::readAll(const QDBusMessage& call) const
{
    if (call.signature() != QLatin1String("as"))
        return invalidArgs(call);
    const QStringList wanted = call.arguments().at(0).toStringList();
    QMap<QString, QVariantMap> all;
    // Names are compared whole. With groups a and b held, asking for [a, c] gives a alone without
    // an error for c, while an empty list, or one with an empty entry, gives both.
    for (auto group = m_settings.constBegin(); group != m_settings.constEnd(); ++group)
        if (wanted.isEmpty() || wanted.contains(group.key()) || wanted.contains(QString()))
            all.insert(group.key(), group.value());
    return call.createReply(QVariant::fromValue(all));
}

QDBusMessage FakeDesktopPortal::property(const QDBusMessage& call) const
{
    const QVariantList arguments = call.arguments();
    // Get returns a variant by its D-Bus signature, so the number is wrapped explicitly. In GetAll
    // the map's own marshalling wraps it, so there it goes in plain.
    if (call.member() == QLatin1String("Get") && arguments.size() == 2 &&
        arguments.at(0).toString() == settingsInterface && arguments.at(1).toString() == QLatin1String("version"))
        return call.createReply(QVariant::fromValue(QDBusVariant(m_version)));
    if (call.member() == QLatin1String("GetAll") && arguments.size() == 1 && arguments.at(0).toString() == settingsInterface)
        return call.createReply(QVariantMap{{QStringLiteral("version"), m_version}});
    // Other properties, other interfaces and Set all end in this error.
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                 QStringLiteral("No such property"));
}

} // namespace qv::test
