#include "tests/support/VideoClips.h"

#include "media/LayeredFrame.h"
#include "media/VideoWriter.h"
#include "tests/support/Processes.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace qv::test {

namespace {

constexpr double clipBound = 60;
constexpr double frameRate = 25;
constexpr uint8_t disc[3] = {230, 140, 40};
constexpr uint8_t ground[3] = {40, 80, 200};
constexpr uint8_t greenGround[3] = {40, 200, 80};

bool onDisc(const ClipShape& s, int x, int y)
{
    return std::hypot(x - s.width / 2, y - s.height / 2) < s.discRadius * s.height;
}

RgbaFrame picture(const ClipShape& s, double time)
{
    RgbaFrame frame(s.width, s.height, time);
    const uint8_t* back = s.turnsGreen && time >= s.seconds / 2 ? greenGround : ground;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* colour = onDisc(s, x, y) ? disc : back;
            uint8_t* pixel = frame.at(x, y);
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
            pixel[3] = 255;
        }
    return frame;
}

std::vector<uint8_t> matte(const ClipShape& s)
{
    std::vector<uint8_t> alpha(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            alpha[static_cast<size_t>(y) * s.width + x] = onDisc(s, x, y) ? 255 : 0;
    return alpha;
}

// The still disc for `seconds`, each frame made by `frameAt` from the picture.
template <typename FrameAt>
void writeClip(const std::string& path, const ClipShape& s, FrameSize size, int bands, FrameAt frameAt)
{
    VideoWriter writer(path, {.width = size.width, .height = size.height, .frameRate = frameRate, .bands = bands});
    const int frames = static_cast<int>(std::lround(s.seconds * frameRate));
    for (int index = 0; index < frames; ++index)
        writer.write(frameAt(picture(s, index / frameRate)));
    writer.finish();
}

} // namespace

std::string writePlainClip(const std::string& path, const ClipShape& s)
{
    writeClip(path, s, {s.width, s.height}, 1, [](RgbaFrame frame) { return frame; });
    return path;
}

std::string writeLayeredClip(const std::string& path, const ClipShape& s)
{
    const std::vector<uint8_t> alpha = matte(s);
    // Two bands, so that no colour of the picture reaches into the matte.
    writeClip(path, s, LayeredFrame::frameSize({s.width, s.height}), 2,
              [&](const RgbaFrame& frame) { return LayeredFrame::pack(frame, alpha); });
    return path;
}

// Our writer makes no sound, so this one comes from the ffmpeg program.
std::string writeSoundOnlyClip(const std::string& path)
{
    const std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                "sine=frequency=440:duration=1", "-c:a", "aac", path};
    const auto run = runProgramWithin(clipBound, "/usr/bin/ffmpeg", arguments, {"PATH=/usr/bin:/bin"});
    if (!run || exitCode(run->status) != 0)
        throw std::runtime_error("ffmpeg cannot write " + path + (run ? ": " + run->output : ": timed out"));
    return path;
}

} // namespace qv::test
