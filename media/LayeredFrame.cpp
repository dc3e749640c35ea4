#include "media/LayeredFrame.h"

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace qv::LayeredFrame {

std::string movieName(std::string_view stem)
{
    return fmt::format("{}{}{}", moviePrefix, stem, movieExtension);
}

std::string matteName(std::string_view stem)
{
    return fmt::format("{}{}{}", mattePrefix, stem, matteExtension);
}

FrameSize frameSize(FrameSize picture)
{
    return {picture.width, picture.height * 2};
}

FrameSize pictureSize(FrameSize frame)
{
    return {frame.width, frame.height / 2};
}

RgbaFrame pack(const RgbaFrame& picture, std::span<const uint8_t> alpha)
{
    if (alpha.size() != static_cast<size_t>(picture.width) * picture.height)
        throw std::invalid_argument(fmt::format("a mask of {} bytes for a {}x{} picture", alpha.size(),
                                                picture.width, picture.height));
    const FrameSize size = frameSize({picture.width, picture.height});
    RgbaFrame frame(size.width, size.height, picture.time);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* source = picture.row(y);
        uint8_t* top = frame.row(y);
        uint8_t* bottom = frame.row(picture.height + y);
        const uint8_t* mask = alpha.data() + static_cast<size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            std::memcpy(top + 4 * x, source + 4 * x, 3);
            top[4 * x + 3] = 255;
            std::memset(bottom + 4 * x, mask[x], 3);
            bottom[4 * x + 3] = 255;
        }
    }
    return frame;
}

RgbaFrame unpack(const RgbaFrame& frame)
{
    const FrameSize size = pictureSize({frame.width, frame.height});
    RgbaFrame cutout(size.width, size.height, frame.time);
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* top = frame.row(y);
        const uint8_t* bottom = frame.row(size.height + y);
        uint8_t* out = cutout.row(y);
        for (int x = 0; x < size.width; ++x) {
            std::memcpy(out + 4 * x, top + 4 * x, 3);
            out[4 * x + 3] = bottom[4 * x];
        }
    }
    return cutout;
}

} // namespace qv::LayeredFrame
