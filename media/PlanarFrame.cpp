#include "media/PlanarFrame.h"

#include "media/AvHandles.h"

extern "C" {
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
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int i = 0; i < planeCount; ++i) {
        const int shift = i == 0 || description->nb_components < 3 || (description->flags & AV_PIX_FMT_FLAG_PLANAR) == 0
                              ? 0
                              : description->log2_chroma_h;
        planes[i] = frame.planes[i] + static_cast<ptrdiff_t>(top >> shift) * frame.strides[i];
        strides[i] = frame.strides[i];
    }
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, rows, source, frame.width, rows,
                                      target, flagsFor(frame.width), nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    const int* coefficients = sws_getCoefficients(avMatrix(frame.matrix));
    sws_setColorspaceDetails(scaler.get(), coefficients, frame.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    uint8_t* targets[4] = {out, nullptr, nullptr, nullptr};
    const int targetStrides[4] = {stride, 0, 0, 0};
    return sws_scale(scaler.get(), planes, strides, 0, rows, targets, targetStrides) == rows;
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
