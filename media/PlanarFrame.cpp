#include "media/PlanarFrame.h"

#include "media/AvHandles.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace qv {

namespace {

AVPixelFormat avFormat(YuvLayout layout)
{
    switch (layout) {
    case YuvLayout::yuv420p: return AV_PIX_FMT_YUV420P;
    case YuvLayout::nv12: return AV_PIX_FMT_NV12;
    case YuvLayout::nv21: return AV_PIX_FMT_NV21;
    case YuvLayout::yuv422p: return AV_PIX_FMT_YUV422P;
    case YuvLayout::yuv444p: return AV_PIX_FMT_YUV444P;
    case YuvLayout::yuyv: return AV_PIX_FMT_YUYV422;
    case YuvLayout::uyvy: return AV_PIX_FMT_UYVY422;
    }
    return AV_PIX_FMT_NONE;
}

int avMatrix(YuvMatrix matrix)
{
    switch (matrix) {
    case YuvMatrix::bt601: return SWS_CS_ITU601;
    case YuvMatrix::bt709: return SWS_CS_ITU709;
    case YuvMatrix::bt2020: return SWS_CS_BT2020;
    }
    return SWS_CS_DEFAULT;
}

// swscale's direct path from 4:2:0 to RGB leaves the last columns of a row
// whose width is no multiple of 8 unwritten; the generic path, with full
// chroma, writes every pixel at several times the cost.
int flagsFor(int width)
{
    return width % 16 == 0 ? SWS_POINT : SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;
}

// swscale's vector code reads rows in whole blocks, on past a row's last
// byte (up to 32 bytes measured, for packed and interleaved chroma at widths
// no multiple of 16). FFmpeg pads its own buffers by 64 bytes for that
// (AV_INPUT_BUFFER_PADDING_SIZE); a mapped file or a driver's buffer may end
// right after the last row, and reading on there kills the process.
constexpr size_t kReadAhead = 64;

// Where a plane's rows for a conversion lie, and whether enough readable
// bytes follow the last of them.
struct PlaneRows {
    int shift = 0;      // log2 of the frame rows to one row of this plane
    int rowBytes = 0;   // bytes swscale may read of each row
    int end = 0;        // the plane's row after the last converted one
    bool padded = true; // kReadAhead readable bytes follow its last byte
};

// The first row of plane `i` at frame row `row`; `row` a multiple of the
// chroma rows.
const uint8_t* rowStart(const PlanarFrame& frame, int i, const PlaneRows& plane, int row)
{
    return frame.planes[i] + static_cast<ptrdiff_t>(row >> plane.shift) * frame.strides[i];
}

// Readable bytes from a plane's start: its own, and those of any plane of the
// frame that starts where it ends, as in one buffer holding them all.
size_t readable(const PlanarFrame& frame, int planeCount, int i)
{
    size_t bytes = frame.sizes[i];
    for (bool grew = bytes > 0; grew;) {
        grew = false;
        for (int j = 0; j < planeCount; ++j) {
            if (j != i && frame.sizes[j] > 0 && frame.planes[j] == frame.planes[i] + bytes) {
                bytes += frame.sizes[j];
                grew = true;
            }
        }
    }
    return bytes;
}

// Each plane's rows down to frame row `endRow`; false when a plane's rows
// are shorter than its pixels or its mapping ends before its rows do.
bool planeRows(const PlanarFrame& frame, const AVPixFmtDescriptor& description, int planeCount, int endRow,
               PlaneRows* rows)
{
    int rowBytes[4] = {};
    if (av_image_fill_linesizes(rowBytes, av_pix_fmt_desc_get_id(&description), frame.width) < 0)
        return false;
    for (int i = 0; i < planeCount; ++i) {
        PlaneRows& plane = rows[i];
        plane.shift = i == 0 || description.nb_components < 3 || (description.flags & AV_PIX_FMT_FLAG_PLANAR) == 0
                          ? 0
                          : description.log2_chroma_h;
        plane.rowBytes = rowBytes[i];
        if (frame.strides[i] < plane.rowBytes)
            return false;
        plane.end = -((-endRow) >> plane.shift);
        const size_t needed = static_cast<size_t>(plane.end - 1) * frame.strides[i] + plane.rowBytes;
        const size_t bytes = readable(frame, planeCount, i);
        if (bytes > 0 && bytes < needed)
            return false;
        plane.padded = bytes >= needed + kReadAhead;
    }
    return true;
}

// The first frame row of the rows read from padded copies: the last rows of
// the planes without room after them, with at least kReadAhead bytes of each
// such plane below it, for swscale to read on into from the rows above.
int tailStart(const PlanarFrame& frame, const PlaneRows* rows, int planeCount, int top, int end, int chromaRows)
{
    int start = (end - 1) / chromaRows * chromaRows;
    const auto enoughBelow = [&](int row) {
        for (int i = 0; i < planeCount; ++i) {
            const size_t below = static_cast<size_t>(rows[i].end - (row >> rows[i].shift)) * frame.strides[i];
            if (!rows[i].padded && below < kReadAhead)
                return false;
        }
        return true;
    };
    while (start > top && !enoughBelow(start))
        start -= chromaRows;
    return start;
}

// Rows [top, top + rows) in two slices: those above `tail` straight from the
// frame, the rest from padded copies of the planes with no room after them.
// The rows written.
int scale(SwsContext* scaler, const PlanarFrame& frame, const PlaneRows* planes, int planeCount, int top, int rows,
          int tail, uint8_t* const* targets, const int* targetStrides)
{
    int strides[4] = {};
    for (int i = 0; i < planeCount; ++i)
        strides[i] = frame.strides[i];
    int written = 0;
    if (tail > top) {
        const uint8_t* head[4] = {};
        for (int i = 0; i < planeCount; ++i)
            head[i] = rowStart(frame, i, planes[i], top);
        written += sws_scale(scaler, head, strides, 0, tail - top, targets, targetStrides);
    }
    if (tail < top + rows) {
        std::vector<uint8_t> copies[4];
        const uint8_t* rest[4] = {};
        for (int i = 0; i < planeCount; ++i) {
            rest[i] = rowStart(frame, i, planes[i], tail);
            if (planes[i].padded)
                continue;
            const size_t bytes =
                static_cast<size_t>(planes[i].end - (tail >> planes[i].shift) - 1) * strides[i] + planes[i].rowBytes;
            copies[i].assign(bytes + kReadAhead, 0);
            std::memcpy(copies[i].data(), rest[i], bytes);
            rest[i] = copies[i].data();
        }
        written += sws_scale(scaler, rest, strides, tail - top, top + rows - tail, targets, targetStrides);
    }
    return written;
}

bool convert(av::Scaler& scaler, AVPixelFormat target, const PlanarFrame& frame, int top, int rows, uint8_t* out,
             int stride)
{
    const AVPixelFormat source = avFormat(frame.layout);
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(source);
    if (!description || frame.width <= 0 || top < 0 || rows <= 0 || top + rows > frame.height)
        return false;
    const int chromaRows = 1 << description->log2_chroma_h;
    if (top % chromaRows != 0)
        return false;
    const int planeCount = av_pix_fmt_count_planes(source);
    for (int i = 0; i < planeCount; ++i) {
        if (!frame.planes[i] || frame.strides[i] <= 0)
            return false;
    }
    PlaneRows planes[4];
    if (!planeRows(frame, *description, planeCount, top + rows, planes))
        return false;
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, rows, source, frame.width, rows,
                                      target, flagsFor(frame.width), nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    const int* coefficients = sws_getCoefficients(avMatrix(frame.matrix));
    sws_setColorspaceDetails(scaler.get(), coefficients, frame.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    uint8_t* targets[4] = {out, nullptr, nullptr, nullptr};
    const int targetStrides[4] = {stride, 0, 0, 0};
    const bool allPadded = std::all_of(planes, planes + planeCount, [](const PlaneRows& p) { return p.padded; });
    const int tail = allPadded ? top + rows : tailStart(frame, planes, planeCount, top, top + rows, chromaRows);
    return scale(scaler.get(), frame, planes, planeCount, top, rows, tail, targets, targetStrides) == rows;
}

} // namespace

struct PlanarConverter::Scalers {
    av::Scaler colour;
    av::Scaler grey;
};

PlanarConverter::PlanarConverter() : m_scalers(std::make_unique<Scalers>()) {}

PlanarConverter::~PlanarConverter() = default;

bool PlanarConverter::toRgb32(const PlanarFrame& frame, int top, int rows, uint8_t* out, int stride)
{
    return convert(m_scalers->colour, AV_PIX_FMT_RGB32, frame, top, rows, out, stride);
}

bool PlanarConverter::toGrey(const PlanarFrame& frame, int top, int rows, uint8_t* out, int stride)
{
    return convert(m_scalers->grey, AV_PIX_FMT_GRAY8, frame, top, rows, out, stride);
}

} // namespace qv
