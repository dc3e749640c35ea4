#pragma once

#include <QIODevice>

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// The frame header of a JPEG file and the first scan's: what a decoder will
// allocate before it has seen a single pixel. A JPEG of several scans (every
// progressive one, and a sequential one that sends its components apart)
// keeps every coefficient of the whole picture in memory, whatever size it is
// decoded at, so its cost follows from the headers, not from the size wanted.
struct JpegFrame {
    struct Component {
        int horizontal = 1; // sampling factors
        int vertical = 1;
    };

    int width = 0;
    int height = 0;
    bool progressive = false;
    std::vector<Component> components;
    // How many components the first scan carries; 0 when no scan header was read.
    int firstScanComponents = 0;

    // Whether a decoder holds the coefficients of the whole picture.
    [[nodiscard]] bool buffersWholeImage() const;
    // The bytes of those coefficient buffers: every
    // 8×8 block of every component, padded to whole sampling units, at two
    // bytes a coefficient.
    [[nodiscard]] int64_t coefficientBytes() const;
};

// Reads markers from the device's start up to the first scan header, never
// further than `limit` bytes. Nothing when the bytes are no JPEG or no frame
// header comes within the limit; without a scan header within it, the
// picture counts as one of several scans.
[[nodiscard]] std::optional<JpegFrame> readJpegFrame(QIODevice& device, int64_t limit = 4 << 20);

} // namespace qv
