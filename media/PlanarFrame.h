#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A decoded video picture as a player hands it over, in one of the planar or
// packed YUV layouts, converted on the processor into the pixels Qt draws.
// A player's own conversion may run on a graphics driver, which without a
// graphics card means a processor-side one filling a whole frame's shader
// work for every picture: many times dearer than this.
namespace qv {

enum class YuvLayout { yuv420p, nv12, nv21, yuv422p, yuv444p, yuyv, uyvy };
enum class YuvMatrix { bt601, bt709, bt2020 };

struct PlanarFrame {
    YuvLayout layout = YuvLayout::yuv420p;
    int width = 0;
    int height = 0;
    // Y, U, V (or Y and the interleaved chroma, or the one packed plane).
    const uint8_t* planes[3] = {};
    int strides[3] = {};
    // How many bytes can be read from each plane's start: to the end of its
    // mapping, or of the plane. 0 when not known, and then nothing after the
    // plane's last pixel is taken to be readable.
    size_t sizes[3] = {};
    YuvMatrix matrix = YuvMatrix::bt709;
    bool fullRange = false;
};

// Converts rows of frames; keeps its swscale contexts from one frame to the
// next. Not for two threads at once.
class PlanarConverter {
public:
    PlanarConverter();
    ~PlanarConverter();
    PlanarConverter(const PlanarConverter&) = delete;
    PlanarConverter& operator=(const PlanarConverter&) = delete;

    // Rows [top, top + rows) as 32-bit pixels 0xffRRGGBB in the processor's
    // order (Qt's RGB32), `stride` bytes apart. False, with nothing written,
    // for rows outside the frame, a top that cuts through a row of chroma or a
    // plane whose size ends before its rows do.
    bool toRgb32(const PlanarFrame& frame, int top, int rows, uint8_t* out, int stride);
    // The same rows as their luminance on the full scale, one byte a pixel.
    bool toGrey(const PlanarFrame& frame, int top, int rows, uint8_t* out, int stride);

private:
    struct Scalers;
    std::unique_ptr<Scalers> m_scalers;
};

} // namespace qv
