#include "core/readers/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::transcript {

size_t findPattern(std::string_view text, const BytePattern& pattern)
{
    const std::string_view needle = pattern.bytes;
    if (text.size() < needle.size())
        return std::string_view::npos;
    const char* base = text.data();
    const size_t last = text.size() - needle.size(); // the last possible start
    size_t at = 0;
#if defined(__SSE2__)
    // Sixteen starts at a time: those whose anchor bytes match are compared whole.
    const __m128i first = _mm_set1_epi8(needle[pattern.anchor]);
    const __m128i second = _mm_set1_epi8(needle[pattern.anchor + 1]);
    for (; at + pattern.anchor + 17 <= text.size(); at += 16) {
        const char* block = base + at + pattern.anchor;
        const __m128i one = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
        unsigned candidates =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(one, first), _mm_cmpeq_epi8(two, second))));
        while (candidates != 0) {
            const size_t start = at + static_cast<size_t>(__builtin_ctz(candidates));
            if (start <= last && std::memcmp(base + start, needle.data(), needle.size()) == 0)
                return start;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; at <= last; ++at) {
        if (std::memcmp(base + at, needle.data(), needle.size()) == 0)
            return at;
    }
    return std::string_view::npos;
}

} // namespace qv::transcript
