#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// Pixels in that byte order, rows top to bottom, packed without padding.
struct RgbaFrame {
    int width = 0;
    int height = 0;
    // Seconds from the video's start: for a frame read, its presentation
    // time; for a frame to write, when it is shown.
    double time = 0;
    std::vector<uint8_t> pixels;

    RgbaFrame() = default;
    RgbaFrame(int width, int height, double time = 0)
        : width(width), height(height), time(time), pixels(static_cast<size_t>(width) * height * 4)
    {
    }

    [[nodiscard]] size_t stride() const { return static_cast<size_t>(width) * 4; }
    [[nodiscard]] uint8_t* row(int y) { return pixels.data() + stride() * y; }
    [[nodiscard]] const uint8_t* row(int y) const { return pixels.data() + stride() * y; }
    [[nodiscard]] uint8_t* at(int x, int y) { return row(y) + size_t{4} * x; }
    [[nodiscard]] const uint8_t* at(int x, int y) const { return row(y) + size_t{4} * x; }
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
};

} // namespace qv
