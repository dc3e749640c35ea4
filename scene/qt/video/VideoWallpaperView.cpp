#include "scene/qt/video/VideoWallpaperView.h"

#include "core/sys/Files.h"
#include "scene/qt/window/LowPowerMode.h"

#include <QLoggingCategory>
#include <QMediaMetaData>
#include <QUrl>
#include <QVideoSink>

namespace qv {

// A line for each frame the player hands over, and for each one made a
// picture, for benchmarks that count how smoothly the video plays.
Q_LOGGING_CATEGORY(videoFrames, "qv.scene.video", QtWarningMsg)

namespace {

QRectF qtRect(const SceneRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

} // namespace

VideoWallpaperView::VideoWallpaperView(QObject* parent) : QObject(parent)
{
    // Without an audio output the player makes no sound.
    m_player.setLoops(QMediaPlayer::Infinite);
    connect(&m_player, &QMediaPlayer::metaDataChanged, this, &VideoWallpaperView::learnSize);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &VideoWallpaperView::playingChanged);
    connect(&LowPowerMode::instance(), &LowPowerMode::changed, this, &VideoWallpaperView::updateRate);
}

VideoWallpaperView::~VideoWallpaperView()
{
    teardown();
}

void VideoWallpaperView::setVideoOutput(QObject* output)
{
    if (output == m_videoOutput)
        return;
    m_videoOutput = output;
    m_player.setVideoOutput(output);
    disconnect(m_frames);
    // The sink may report from the player's own thread: queued to this one.
    if (m_player.videoSink())
        m_frames = connect(m_player.videoSink(), &QVideoSink::videoFrameChanged, this, [this] {
            qCDebug(videoFrames) << "video frame";
            Q_EMIT frameArrived();
        });
    Q_EMIT videoOutputChanged();
}

void VideoWallpaperView::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
    updateRate();
}

void VideoWallpaperView::setBounds(QSizeF bounds)
{
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    Q_EMIT boundsChanged();
    layout();
}

QRectF VideoWallpaperView::fitted() const
{
    return qtRect(m_planes.fitted);
}

QRectF VideoWallpaperView::back() const
{
    return qtRect(m_planes.back);
}

bool VideoWallpaperView::playing() const
{
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

void VideoWallpaperView::load(const QString& path, bool layered)
{
    if (path == m_loaded)
        return;
    m_loaded = path;
    m_isLayered = layered;
    m_sizeKnown = false;
    Q_EMIT loadedChanged();
    // Only a regular file reaches the player, whose opening of a FIFO would
    // block this thread for good; anything else plays as a missing file does.
    const bool playable = !path.isEmpty() && isRegularFile(path.toStdString());
    // The picture keeps its previous size until the new one is known.
    m_player.setSource(playable ? QUrl::fromLocalFile(path) : QUrl());
    // Pausing shows the first frame, from which the size is learned; a file
    // that cannot be played never gets that far.
    if (playable)
        m_player.pause();
}

void VideoWallpaperView::teardown()
{
    m_player.stop();
    m_player.setSource(QUrl());
}

void VideoWallpaperView::learnSize()
{
    if (m_sizeKnown || m_loaded.isEmpty() || !m_player.hasVideo())
        return;
    const QSize natural = m_player.metaData().value(QMediaMetaData::Resolution).toSize();
    if (natural.width() <= 0 || natural.height() <= 0)
        return;
    m_sizeKnown = true;
    const SceneSize picture =
        VideoWallpaperLayout::pictureSize({double(natural.width()), double(natural.height())}, m_isLayered);
    if (!(picture == m_pictureSize)) {
        m_pictureSize = picture;
        Q_EMIT pictureSizeChanged();
    }
    layout();
    updateRate();
}

void VideoWallpaperView::updateRate()
{
    switch (VideoWallpaperLayout::rate(m_onScreen, LowPowerMode::instance().on(), m_pictureSize)) {
    case VideoWallpaperLayout::Rate::play:
        if (!m_loaded.isEmpty())
            m_player.play();
        break;
    case VideoWallpaperLayout::Rate::pause:
        if (m_player.playbackState() == QMediaPlayer::PlayingState)
            m_player.pause();
        break;
    case VideoWallpaperLayout::Rate::keep: break;
    }
}

void VideoWallpaperView::layout()
{
    const auto planes = VideoWallpaperLayout::planes(m_pictureSize, {m_bounds.width(), m_bounds.height()}, m_isLayered);
    if (!planes || *planes == m_planes)
        return;
    m_planes = *planes;
    Q_EMIT planesChanged();
}

} // namespace qv
