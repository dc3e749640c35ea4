#pragma once

#include "app/model/NowPlayingInfo.h"
#include "app/model/Services.h"
#include "core/sys/Clock.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

#include <map>
#include <optional>
#include <string>

namespace qv {

// The focused session as an MPRIS media player on the session bus, which
// desktops show on their media controls and lock screens and to which they
// route the media keys. This façade holds the state; one adaptor per D-Bus
// interface serves it. Main thread only.
// The bus hands the context of a call to its adaptors' parent, this object.
class NowPlaying final : public QObject, public NowPlayingService, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.mpris.MediaPlayer2.quorvalent";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

    // home: the state folder under it keeps the copies of the agent pictures
    // that the desktop reads.
    NowPlaying(QDBusConnection bus, const Clock& clock, std::string home, QObject* parent = nullptr);
    ~NowPlaying() override;

    void setCommands(Commands commands) override;
    // On: owns the player's name, so the desktop lists it. Off: gives the name
    // up, so the desktop drops it, and forgets what was published.
    void setEnabled(bool enabled) override;
    void setKeepAlive(bool keepAlive) override;
    void update(const std::optional<AgentSession>& focused, int64_t index, int64_t count, bool controllable) override;

    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] bool keepAlive() const { return m_keepAlive; }
    // Whether the name is owned on the bus now.
    [[nodiscard]] bool onBus() const { return m_onBus; }

    // What the adaptors serve.
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] qint64 positionMicroseconds() const;
    [[nodiscard]] bool canGoNext() const { return m_canStep; }
    [[nodiscard]] bool canGoPrevious() const { return m_canStep; }
    [[nodiscard]] bool canControl() const { return m_enabled; }
    // Whether a pause or a play would act on the session on show. GNOME hides
    // a player that cannot play; other desktops draw the button from these.
    [[nodiscard]] bool canPlay() const { return m_item && m_item->canPlay; }
    [[nodiscard]] bool canPause() const { return m_item && m_item->canPause; }

    // The desktop's commands.
    void play() const;
    void pause() const;
    // Does nothing when the button on show is not on offer, and answers a
    // call from the bus with an error then, as the protocol asks.
    void playPause() const;
    void next() const;
    void previous() const;

private:
    void claimName();
    void releaseName();
    void clear();
    void setCanStep(bool canStep);
    // Tells the desktop that the item changed.
    void announceItem() const;
    // PropertiesChanged of the player interface with those properties.
    void announce(const QVariantMap& changed) const;
    [[nodiscard]] QString artUrl(const std::string& agent);
    [[nodiscard]] QString copyForDesktop(const QString& picture, const QString& key) const;
    static void run(const std::function<void()>& command);

    QDBusConnection m_bus;
    const Clock& m_clock;
    std::string m_home;
    Commands m_commands;
    bool m_enabled = false;
    // "none" once the absence of a session was published; empty when nothing was.
    std::string m_lastKey;
    bool m_keepAlive = false;
    std::optional<NowPlayingInfo> m_item;
    QString m_itemArtUrl;
    double m_publishedAt = 0;
    bool m_canStep = false;
    bool m_onBus = false;
    bool m_reportedNoBus = false;
    // By agent key; the empty text when the agent has no picture.
    std::map<QString, QString> m_artUrls;
};

} // namespace qv
