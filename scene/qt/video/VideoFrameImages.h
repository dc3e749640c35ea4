#pragma once

#include "media/PlanarFrame.h"
#include "scene/qt/pictures/LatestLoad.h"

#include <QImage>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

// The video wallpaper's frames as pictures, for Qt Quick's software
// renderer, which draws neither a VideoOutput nor a shader: each frame is
// converted off the main thread into the picture and, for a layered movie,
// the subject rebuilt from its matte. The processor converts the YUV frames
// players give; Qt converts other kinds. One frame is converted at a time;
// the newest one waiting goes next and older ones are dropped.
class VideoFrameImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Made on first use: a sink that never meets a player is not left to
    // the media framework, which complains when it goes.
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool layered READ layered WRITE setLayered NOTIFY layeredChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY imagesChanged)
    Q_PROPERTY(QImage subject READ subject NOTIFY imagesChanged)

public:
    struct Images {
        QImage picture;
        QImage subject; // only for a layered movie
    };

    explicit VideoFrameImages(QObject* parent = nullptr);
    ~VideoFrameImages() override;

    [[nodiscard]] QVideoSink* videoSink();
    [[nodiscard]] bool layered() const { return m_layered; }
    void setLayered(bool layered);
    [[nodiscard]] const QImage& picture() const { return m_images.picture; }
    [[nodiscard]] const QImage& subject() const { return m_images.subject; }

    // A frame as pictures: a layered frame's top half is the picture, and
    // its bottom half's grey is the subject's opacity over that picture.
    [[nodiscard]] static Images split(const QImage& frame, bool layered);
    // A frame as pictures, converted by `converter` where its layout allows.
    [[nodiscard]] static Images images(QVideoFrame frame, bool layered, PlanarConverter& converter);

Q_SIGNALS:
    void layeredChanged();
    void imagesChanged();

private:
    void arrived(const QVideoFrame& frame);
    void convert(const QVideoFrame& frame);
    void converted(Images images);

    std::unique_ptr<QVideoSink> m_sink;
    bool m_layered = false;
    Images m_images;
    bool m_converting = false;
    std::optional<QVideoFrame> m_waiting;
    // Used by one conversion at a time, off the main thread.
    std::shared_ptr<PlanarConverter> m_converter = std::make_shared<PlanarConverter>();
    LatestLoad<Images> m_load;
};

} // namespace qv
