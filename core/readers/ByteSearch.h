#pragma once

#include <cstddef>
#include <string_view>

namespace qv::transcript {

// A fixed key searched for in raw JSON lines, with the position of two of its
// bytes that are rare in transcripts, so that a search can skip ahead by them.
struct BytePattern {
    std::string_view bytes;
    size_t anchor = 0; // bytes[anchor] and bytes[anchor + 1]
};

// The position of the first occurrence of the pattern, or npos.
[[nodiscard]] size_t findPattern(std::string_view text, const BytePattern& pattern);

[[nodiscard]] inline bool containsPattern(std::string_view text, const BytePattern& pattern)
{
    return findPattern(text, pattern) != std::string_view::npos;
}

} // namespace qv::transcript
