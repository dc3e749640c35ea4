#pragma once

#include "media/Orientation.h"
#include "media/RgbaFrame.h"

#include <cstdint>
#include <limits>
#include <string>

namespace qv::test {

// A small generated video: a red disc moving left to right along the middle
// row over a green-blue gradient, whose subject is known exactly.
struct DiscClip {
    int width = 64;
    int height = 36;
    int frames = 12;
    double frameRate = 12;
    // How the stored frames are turned for showing; the pictures below are
    // always the upright ones.
    Orientation orientation;
    // The frames that show the disc: from `enters` up to before `leaves`;
    // the others show the gradient alone.
    int enters = 0;
    int leaves = std::numeric_limits<int>::max();

    [[nodiscard]] double radius() const { return height / 4.0; }
    // The disc's centre in frame `index`: from a quarter to three quarters of
    // the width, on the middle row.
    [[nodiscard]] double centreX(int index) const;
    [[nodiscard]] double centreY() const { return height / 2.0; }
    [[nodiscard]] bool inDisc(int index, double x, double y) const;

    // The upright picture of frame `index`, shown at index / frameRate.
    [[nodiscard]] RgbaFrame picture(int index) const;
    // Writes the clip with VideoWriter; frame times start at 0.
    void write(const std::string& path) const;
};

// The disc's colour, and whether a decoded pixel is near enough to it.
inline constexpr uint8_t discRed[3] = {230, 30, 30};
[[nodiscard]] bool looksLikeDisc(const uint8_t* rgb);

} // namespace qv::test
