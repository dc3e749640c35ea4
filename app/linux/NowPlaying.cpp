#include "app/linux/NowPlaying.h"

#include "app/linux/AgentPicture.h"
#include "app/linux/MprisPlayerAdaptor.h"
#include "app/linux/MprisRootAdaptor.h"
#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QUrl>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr const char* sessionTracks = "/org/quorvalent/Quorvalent/session/";
// MPRIS's own path for "no track".
constexpr const char* noTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr const char* none = "none";

bool isPathCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An object path element holds only ASCII letters, digits and "_": every
// other byte of the id becomes "_" and two hex digits, "_" included, so that
// two ids never share a path.
QString trackPath(const std::string& sessionId)
{
    std::string element;
    for (const unsigned char c : sessionId) {
        if (isPathCharacter(c))
            element += static_cast<char>(c);
        else
            element += fmt::format("_{:02x}", c);
    }
    return QString::fromLatin1(sessionTracks) + (element.empty() ? QStringLiteral("_") : QString::fromStdString(element));
}

QVariant pathValue(const QString& path)
{
    return QVariant::fromValue(QDBusObjectPath(path));
}

} // namespace

NowPlaying::NowPlaying(QDBusConnection bus, const Clock& clock, std::string home, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_clock(clock), m_home(std::move(home))
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(*this);
}

NowPlaying::~NowPlaying()
{
    releaseName();
}

void NowPlaying::setCommands(Commands commands)
{
    m_commands = std::move(commands);
}

void NowPlaying::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        claimName();
        return;
    }
    releaseName();
    clear();
    m_lastKey.clear();
}

void NowPlaying::setKeepAlive(bool keepAlive)
{
    // Desktops keep an MPRIS player on their media controls and lock screens
    // for as long as it owns its name, sounding or not, so no silent sound is
    // played to hold the item: a looping stream would only keep the sound card
    // awake and list the application among those playing audio.
    m_keepAlive = keepAlive;
}

void NowPlaying::update(const std::optional<AgentSession>& focused, int64_t index, int64_t count, bool controllable)
{
    if (!m_enabled)
        return;
    if (!focused) {
        if (m_lastKey == none)
            return;
        clear();
        m_lastKey = none;
        announceItem();
        return;
    }
    setCanStep(count > 1);
    const double now = m_clock.now();
    NowPlayingInfo info = nowPlayingInfo(*focused, index, count, controllable, now);
    if (info.key == m_lastKey)
        return;
    m_lastKey = info.key;
    m_itemArtUrl = artUrl(info.agent);
    m_item = std::move(info);
    m_publishedAt = now;
    announceItem();
}

QString NowPlaying::playbackStatus() const
{
    if (!m_item)
        return QStringLiteral("Stopped");
    return m_item->playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap NowPlaying::metadata() const
{
    if (!m_item)
        return {{"mpris:trackid", pathValue(noTrack)}};
    // No length: the stream is live.
    QVariantMap map{
        {"mpris:trackid", pathValue(trackPath(m_item->sessionId))},
        {"xesam:title", QString::fromStdString(m_item->title)},
        {"xesam:artist", QStringList{QString::fromStdString(m_item->artist)}},
        {"xesam:album", QString::fromStdString(m_item->album)},
    };
    if (!m_itemArtUrl.isEmpty())
        map.insert("mpris:artUrl", m_itemArtUrl);
    return map;
}

qint64 NowPlaying::positionMicroseconds() const
{
    if (!m_item)
        return 0;
    // A running session's turn goes on after it was published; a stopped one's does not.
    const double since = m_item->playing ? std::max(0.0, m_clock.now() - m_publishedAt) : 0.0;
    return std::llround((m_item->elapsed + since) * 1e6);
}

// A command the player does not offer has no effect, as MPRIS asks: GNOME
// draws its button whatever CanPause says, and a play pressed on a finished
// session would pause its agent until the next tick let go of it.
void NowPlaying::play() const
{
    if (canPlay())
        run(m_commands.onPlay);
}

void NowPlaying::pause() const
{
    if (canPause())
        run(m_commands.onPause);
}

// The button the desktop draws: a pause while the session plays, else a play.
void NowPlaying::playPause() const
{
    if (m_item && (m_item->playing ? canPause() : canPlay()))
        run(m_commands.onToggle);
    else if (calledFromDBus())
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("The session on show cannot be paused or resumed from here"));
}

void NowPlaying::next() const
{
    run(m_commands.onNext);
}

void NowPlaying::previous() const
{
    run(m_commands.onPrevious);
}

void NowPlaying::run(const std::function<void()>& command)
{
    if (command)
        command();
}

void NowPlaying::claimName()
{
    if (!m_bus.isConnected()) {
        // The application says once, at start, what goes without the bus.
        if (!m_reportedNoBus)
            ALog::app.debug("No session bus: the media controls will not show the sessions");
        m_reportedNoBus = true;
        return;
    }
    if (!m_bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        ALog::app.error("Cannot serve {} on the session bus", objectPath);
        return;
    }
    if (!m_bus.registerService(serviceName)) {
        ALog::app.error("Cannot own {} on the session bus: {}", serviceName, m_bus.lastError().message().toStdString());
        m_bus.unregisterObject(objectPath);
        return;
    }
    m_onBus = true;
}

void NowPlaying::releaseName()
{
    if (!m_onBus)
        return;
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
    m_onBus = false;
}

void NowPlaying::clear()
{
    m_item.reset();
    m_itemArtUrl.clear();
}

void NowPlaying::setCanStep(bool canStep)
{
    if (canStep == m_canStep)
        return;
    m_canStep = canStep;
    announce({{"CanGoNext", canStep}, {"CanGoPrevious", canStep}});
}

void NowPlaying::announceItem() const
{
    announce({{"Metadata", metadata()},
              {"PlaybackStatus", playbackStatus()},
              {"CanPlay", canPlay()},
              {"CanPause", canPause()}});
}

void NowPlaying::announce(const QVariantMap& changed) const
{
    if (!m_onBus)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    m_bus.send(signal);
}

QString NowPlaying::artUrl(const std::string& agent)
{
    const QString key = agentKey(agent);
    if (const auto found = m_artUrls.find(key); found != m_artUrls.end())
        return found->second;
    QString url;
    if (const std::optional<QString> picture = agentPicturePath(agent))
        url = copyForDesktop(*picture, key);
    m_artUrls.emplace(key, url);
    return url;
}

// The desktop's shell reads the picture by a file URL, and a resource has
// none: a copy in the state folder's cache serves both kinds.
QString NowPlaying::copyForDesktop(const QString& picture, const QString& key) const
{
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly)) {
        ALog::app.error("Cannot read {}: {}", picture.toStdString(), source.errorString().toStdString());
        return {};
    }
    const QByteArray bytes = source.readAll();
    const std::string folder = Background::file(m_home, "cache");
    const std::string target = joinPath(folder, "agent-" + key.toStdString() + ".png");
    try {
        Background::makeDir(m_home);
        makeFolders(folder);
        writeFileAtomically(target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::exception& error) {
        ALog::app.error("Cannot keep the agent picture for the media controls: {}", error.what());
        return {};
    }
    return QUrl::fromLocalFile(QString::fromStdString(target)).toString();
}

} // namespace qv
