#pragma once

#include "media/RgbaFrame.h"

#include <cstdint>
#include <optional>

namespace qv {

struct FrameSize {
    int width = 0;
    int height = 0;

    bool operator==(const FrameSize&) const = default;
};

// How a stored frame is turned to be shown upright: whole quarter turns
// clockwise, as cameras record a portrait video on its side.
struct Orientation {
    int quarterTurns = 0; // 0 to 3

    bool operator==(const Orientation&) const = default;

    // From a stream's display matrix (nine 16.16 and 2.30 fixed-point numbers,
    // as stored in the file); none means upright. Angles between quarter
    // turns go to the nearest one.
    [[nodiscard]] static Orientation fromDisplayMatrix(const int32_t* matrix);
    // The display matrix that asks for this orientation.
    void toDisplayMatrix(int32_t matrix[9]) const;

    [[nodiscard]] bool swapsSides() const { return quarterTurns % 2 != 0; }
    [[nodiscard]] FrameSize upright(FrameSize stored) const;
    [[nodiscard]] FrameSize stored(FrameSize upright) const { return this->upright(upright); }
};

// The frame turned as the orientation says; its time is kept.
[[nodiscard]] RgbaFrame turned(RgbaFrame frame, Orientation orientation);

// The largest size with the same proportions that fits within `box`, never
// larger than `size` itself; sides are at least 1.
[[nodiscard]] FrameSize fittedWithin(FrameSize size, FrameSize box);

} // namespace qv
