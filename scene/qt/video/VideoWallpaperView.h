#pragma once

#include "scene/logic/VideoWallpaperLayout.h"

#include <QMediaPlayer>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The player behind the video wallpaper: one muted player, looping forever,
// whose frames feed the wallpaper's planes. It loads a file only when the
// path changes, learns the picture's size from the first frame, and plays
// only while the wallpaper is on screen, outside Low Power Mode and once
// that size is known.
class VideoWallpaperView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Where the frames go: a VideoOutput, or a video sink.
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    Q_PROPERTY(QSizeF bounds READ bounds WRITE setBounds NOTIFY boundsChanged)
    Q_PROPERTY(QString loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool isLayered READ isLayered NOTIFY loadedChanged)
    Q_PROPERTY(QSizeF pictureSize READ pictureSize NOTIFY pictureSizeChanged)
    Q_PROPERTY(QRectF fitted READ fitted NOTIFY planesChanged)
    Q_PROPERTY(QRectF back READ back NOTIFY planesChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    explicit VideoWallpaperView(QObject* parent = nullptr);
    ~VideoWallpaperView() override;

    [[nodiscard]] QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    [[nodiscard]] QSizeF bounds() const { return m_bounds; }
    void setBounds(QSizeF bounds);

    [[nodiscard]] const QString& loaded() const { return m_loaded; }
    [[nodiscard]] bool isLayered() const { return m_isLayered; }
    [[nodiscard]] QSizeF pictureSize() const { return {m_pictureSize.width, m_pictureSize.height}; }
    [[nodiscard]] QRectF fitted() const;
    [[nodiscard]] QRectF back() const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] const QMediaPlayer& player() const { return m_player; }

    // Plays the file, a layered movie or not; nothing when that path is
    // already loaded, whatever the flag. What is not a regular file (links
    // followed) is never opened and plays as a missing file: not at all.
    Q_INVOKABLE void load(const QString& path, bool layered);
    // Stops playback and empties the player.
    Q_INVOKABLE void teardown();

Q_SIGNALS:
    void videoOutputChanged();
    void onScreenChanged();
    void boundsChanged();
    void loadedChanged();
    void pictureSizeChanged();
    void planesChanged();
    void playingChanged();
    // The player handed a frame to the output, on the main thread.
    void frameArrived();

private:
    void updateRate();
    void learnSize();
    void layout();

    QMediaPlayer m_player;
    QObject* m_videoOutput = nullptr;
    QMetaObject::Connection m_frames;
    bool m_onScreen = false;
    QSizeF m_bounds;
    QString m_loaded;
    bool m_isLayered = false;
    bool m_sizeKnown = false; // for the file loaded now
    SceneSize m_pictureSize;
    VideoWallpaperLayout::Planes m_planes;
};

} // namespace qv
