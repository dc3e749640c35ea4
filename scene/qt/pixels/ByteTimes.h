#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {

// Each byte of a premultiplied pixel times `alpha` / 255, rounded as Qt's own
// compositing rounds it, two bytes at a time.
constexpr uint32_t byteTimes(uint32_t pixel, uint32_t alpha)
{
    uint32_t even = (pixel & 0xff00ffu) * alpha;
    even = ((even + ((even >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    uint32_t odd = ((pixel >> 8) & 0xff00ffu) * alpha;
    odd = (odd + ((odd >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return odd | even;
}

#ifdef __SSE2__
// The same division for eight products of two bytes, one in each 16-bit lane:
// each lane / 255, rounded as byteTimes rounds.
inline __m128i productsBy255(__m128i products)
{
    const __m128i half = _mm_set1_epi16(0x80);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(products, _mm_srli_epi16(products, 8)), half), 8);
}
#endif

} // namespace qv
