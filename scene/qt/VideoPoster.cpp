#include "scene/qt/VideoPoster.h"

#include "media/VideoReader.h"

#include <exception>

namespace qv::VideoPoster {

QImage image(const QString& path)
{
    try {
        VideoReader reader(path.toStdString());
        reader.setOutputSize(fittedWithin(reader.uprightSize(), {largest.width(), largest.height()}));
        const auto frame = reader.next();
        if (!frame)
            return {};
        const QImage view(frame->pixels.data(), frame->width, frame->height, static_cast<qsizetype>(frame->stride()),
                          QImage::Format_RGBX8888);
        return view.copy();
    } catch (const std::exception&) {
        // An unreadable video has no poster; the video layer shows what it can.
        return {};
    }
}

} // namespace qv::VideoPoster
