#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace qv {

class NowPlaying;

// org.mpris.MediaPlayer2.Player: the focused session as a live track, and the
// media keys. Play, pause and play/pause act on the session's agent; next
// and previous move the focus. A live session has no length and no seeking.
// Play and pause not on offer do nothing; play/pause answers an error then, so
// that the desktop's tools (playerctl) say that nothing happened.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(NowPlaying& player);

    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] qlonglong position() const;
    // A paused session shows as paused, never as a rate of 0.
    [[nodiscard]] double rate() const { return 1.0; }
    [[nodiscard]] double volume() const { return 1.0; }
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canSeek() const { return false; }
    [[nodiscard]] bool canControl() const;
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] bool canPause() const;

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Next();
    void Previous();
    // A session cannot be stopped, sought or opened from the media controls.
    void Stop() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    NowPlaying& m_player;
};

} // namespace qv
