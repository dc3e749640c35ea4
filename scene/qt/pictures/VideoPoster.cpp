#include "scene/qt/pictures/VideoPoster.h"

#include "media/VideoReader.h"

#include <exception>
#include <optional>
#include <utility>

namespace qv::VideoPoster {

QImage image(const QString& path)
{
    return frameAt(path, 0, largest);
}

QImage frameAt(const QString& path, double seconds, QSize box)
{
    try {
        VideoReader reader(path.toStdString());
        reader.setOutputSize(fittedWithin(reader.uprightSize(), {box.width(), box.height()}));
        std::optional<RgbaFrame> frame = reader.next();
        if (!frame)
            return {};
        while (frame->time < seconds) {
            std::optional<RgbaFrame> later = reader.next();
            if (!later)
                break;
            frame = std::move(later);
        }
        const QImage view(frame->pixels.data(), frame->width, frame->height, static_cast<qsizetype>(frame->stride()),
                          QImage::Format_RGBX8888);
        return view.copy();
    } catch (const std::exception&) {
        // An unreadable video has no picture; whoever asked shows what it can.
        return {};
    }
}

} // namespace qv::VideoPoster
