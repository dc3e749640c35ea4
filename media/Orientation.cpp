/*
 * Converts between FFmpeg's display matrix and whole clockwise quarter turns, and applies those
 * turns to sizes and pixels. A matrix becomes an Orientation, upright() gives the size after
 * turning, and turned() moves each pixel to the place Turn works out for it.
 */
#include "media/Orientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
}

namespace qv {

Orientation Orientation::fromDisplayMatrix(const int32_t* matrix)
{
    if (!matrix)
        return {};
    // FFmpeg gives the counter-clockwise angle; NaN for a degenerate matrix.
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise))
        return {};
    // The sign flips counter-clockwise to clockwise. An angle of 90 gives -1 turns, and since %
    // keeps the sign, adding 4 before the second % brings that to 3.
    const long turns = std::lround(-counterClockwise / 90.0);
    return {static_cast<int>(((turns % 4) + 4) % 4)};
}

void Orientation::toDisplayMatrix(int32_t matrix[9]) const
{
    // FFmpeg sets a clockwise angle and gets a counter-clockwise one.
    av_display_rotation_set(matrix, 90.0 * quarterTurns);
}

FrameSize Orientation::upright(FrameSize stored) const
{
    return swapsSides() ? FrameSize{stored.height, stored.width} : stored;
}

namespace {

// Where the stored pixel (x, y) lands in the upright frame of size `out`.
struct Turn {
    int quarterTurns;
    int outWidth;
    int outHeight;

    [[nodiscard]] std::pair<int, int> operator()(int x, int y) const
    {
        // For a stored 4 x 2 frame and one turn the output is 2 x 4: (0, 0) lands at (1, 0), the
        // top right corner, and (3, 0) at (1, 3), the bottom right.
        switch (quarterTurns) {
        case 1:
            return {outWidth - 1 - y, x};
        case 2:
            return {outWidth - 1 - x, outHeight - 1 - y};
        case 3:
            return {y, outHeight - 1 - x};
        default:
            return {x, y};
        }
    }
};

} // namespace

RgbaFrame turned(RgbaFrame frame, Orientation orientation)
{
    if (orientation.quarterTurns == 0)
        return frame;
    const FrameSize size = orientation.upright({frame.width, frame.height});
    RgbaFrame out(size.width, size.height, frame.time);
    const Turn turn{orientation.quarterTurns, size.width, size.height};
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* source = frame.row(y);
        for (int x = 0; x < frame.width; ++x) {
            const auto [ux, uy] = turn(x, y);
            std::memcpy(out.at(ux, uy), source + size_t{4} * x, 4);
        }
    }
    return out;
}

FrameSize fittedWithin(FrameSize size, FrameSize box)
{
    if (size.width <= 0 || size.height <= 0)
        return size;
    // The tighter side decides: 1920 x 1080 in a 1280 x 1280 box scales by 2/3 to 1280 x 720. The
    // 1.0 keeps small pictures from growing.
    const double scale = std::min({1.0, double(box.width) / size.width, double(box.height) / size.height});
    if (scale >= 1)
        return size;
    return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
            std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

} // namespace qv
