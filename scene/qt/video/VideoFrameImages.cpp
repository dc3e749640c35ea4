#include "scene/qt/video/VideoFrameImages.h"

#include "core/sys/ALog.h"
#include "media/LayeredFrame.h"
#include "scene/qt/video/LayeredFrame.h"
#include "scene/qt/video/PlanarVideoFrame.h"

#include <QLoggingCategory>

namespace qv {

Q_DECLARE_LOGGING_CATEGORY(videoFrames)

VideoFrameImages::VideoFrameImages(QObject* parent) : QObject(parent) {}

VideoFrameImages::~VideoFrameImages() = default;

QVideoSink* VideoFrameImages::videoSink()
{
    if (!m_sink) {
        m_sink = std::make_unique<QVideoSink>();
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &VideoFrameImages::arrived);
    }
    return m_sink.get();
}

void VideoFrameImages::setLayered(bool layered)
{
    if (layered == m_layered)
        return;
    m_layered = layered;
    Q_EMIT layeredChanged();
}

VideoFrameImages::Images VideoFrameImages::split(const QImage& frame, bool layered)
{
    if (frame.isNull())
        return {};
    if (!layered)
        return {frame, {}};
    return {LayeredFrame::picture(frame), LayeredFrame::subject(frame)};
}

VideoFrameImages::Images VideoFrameImages::images(QVideoFrame frame, bool layered, PlanarConverter& converter)
{
    if (!frame.map(QVideoFrame::ReadOnly))
        return split(frame.toImage(), layered);
    Images images;
    if (const std::optional<PlanarFrame> planes = PlanarVideoFrame::planes(frame)) {
        if (!layered) {
            images.picture = PlanarVideoFrame::colour(converter, *planes, 0, planes->height);
        } else if (const int rows = LayeredFrame::pictureSize(FrameSize{planes->width, planes->height}).height; rows > 0) {
            images.picture = PlanarVideoFrame::colour(converter, *planes, 0, rows);
            images.subject = qv::LayeredFrame::subject(images.picture,
                                                       PlanarVideoFrame::luminance(converter, *planes, rows, rows));
        }
    }
    frame.unmap();
    if (images.picture.isNull() || (layered && images.subject.isNull()))
        return split(frame.toImage(), layered);
    return images;
}

void VideoFrameImages::arrived(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    if (m_converting) {
        m_waiting = frame;
        return;
    }
    convert(frame);
}

void VideoFrameImages::convert(const QVideoFrame& frame)
{
    static const bool told = [] {
        ALog::app.info("The video wallpaper's frames are made pictures by the processor for Qt Quick's software "
                       "renderer");
        return true;
    }();
    (void)told;
    m_converting = true;
    m_load.start(
        this, [frame, layered = m_layered, converter = m_converter] { return images(frame, layered, *converter); },
        [this](Images images) { converted(std::move(images)); });
}

void VideoFrameImages::converted(Images images)
{
    m_converting = false;
    if (!images.picture.isNull()) {
        qCDebug(videoFrames) << "video picture";
        m_images = std::move(images);
        Q_EMIT imagesChanged();
    }
    if (m_waiting) {
        const QVideoFrame next = *m_waiting;
        m_waiting.reset();
        convert(next);
    }
}

} // namespace qv
