#include "app/linux/MprisPlayerAdaptor.h"

#include "app/linux/NowPlaying.h"

namespace qv {

MprisPlayerAdaptor::MprisPlayerAdaptor(NowPlaying& player) : QDBusAbstractAdaptor(&player), m_player(player) {}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_player.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_player.metadata();
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_player.positionMicroseconds();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_player.canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_player.canGoPrevious();
}

bool MprisPlayerAdaptor::canControl() const
{
    return m_player.canControl();
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_player.canPlay();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_player.canPause();
}

void MprisPlayerAdaptor::Play()
{
    m_player.play();
}

void MprisPlayerAdaptor::Pause()
{
    m_player.pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_player.playPause();
}

void MprisPlayerAdaptor::Next()
{
    m_player.next();
}

void MprisPlayerAdaptor::Previous()
{
    m_player.previous();
}

} // namespace qv
