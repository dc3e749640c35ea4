#include "scene/qt/pixels/SourceOver.h"
#include "scene/qt/pixels/ByteTimes.h"

#include <cstdint>

namespace qv {

namespace {

// A clear source pixel times 255 leaves the frame's as it was, an opaque
// one times 0 clears it: no pixel needs a case of its own.
void blendRow(uint32_t* frame, const uint32_t* picture, int count)
{
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each byte in a 16-bit lane.
    const __m128i evenBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i opaque = _mm_set1_epi32(0xff);
    for (; x + 4 <= count; x += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + x));
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + x));
        __m128i alpha = _mm_sub_epi32(opaque, _mm_srli_epi32(source, 24));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        const __m128i even = productsBy255(_mm_mullo_epi16(_mm_and_si128(under, evenBytes), alpha));
        const __m128i odd = _mm_slli_epi16(productsBy255(_mm_mullo_epi16(_mm_srli_epi16(under, 8), alpha)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + x), _mm_add_epi32(source, _mm_or_si128(even, odd)));
    }
#endif
    for (; x < count; ++x)
        frame[x] = picture[x] + byteTimes(frame[x], 255 - (picture[x] >> 24));
}

} // namespace

void drawSourceOver(QImage& frame, const QImage& picture, QPoint at, const QRect& area)
{
    uchar* pixels = frame.bits();
    const qsizetype line = frame.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * line) + area.left();
        const auto* source = reinterpret_cast<const uint32_t*>(picture.constScanLine(y - at.y())) + (area.left() - at.x());
        blendRow(row, source, area.width());
    }
}

} // namespace qv
