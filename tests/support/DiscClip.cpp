#include "tests/support/DiscClip.h"

#include "media/VideoWriter.h"

#include <cmath>
#include <cstdlib>

namespace qv::test {

double DiscClip::centreX(int index) const
{
    const double travel = frames > 1 ? double(index) / (frames - 1) : 0;
    return width * (0.25 + 0.5 * travel);
}

bool DiscClip::inDisc(int index, double x, double y) const
{
    return index >= enters && index < leaves && std::hypot(x - centreX(index), y - centreY()) <= radius();
}

RgbaFrame DiscClip::picture(int index) const
{
    RgbaFrame frame(width, height, index / frameRate);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = frame.at(x, y);
            if (inDisc(index, x + 0.5, y + 0.5)) {
                pixel[0] = discRed[0];
                pixel[1] = discRed[1];
                pixel[2] = discRed[2];
            } else {
                pixel[0] = 20;
                pixel[1] = static_cast<uint8_t>(60 + 120 * x / width);
                pixel[2] = static_cast<uint8_t>(60 + 120 * y / height);
            }
            pixel[3] = 255;
        }
    return frame;
}

void DiscClip::write(const std::string& path) const
{
    const Orientation back{(4 - orientation.quarterTurns) % 4};
    const FrameSize stored = orientation.stored({width, height});
    VideoWriter writer(path, {.width = stored.width, .height = stored.height, .frameRate = frameRate,
                              .orientation = orientation});
    for (int index = 0; index < frames; ++index)
        writer.write(turned(picture(index), back));
    writer.finish();
}

bool looksLikeDisc(const uint8_t* rgb)
{
    return rgb[0] > 150 && rgb[1] < 100 && rgb[2] < 100;
}

} // namespace qv::test
