#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Transcripts grow to many megabytes; only this much of the end is ever read.
inline constexpr size_t transcriptPeekBytes = 524288;

// At most the last transcriptPeekBytes of a regular file. Opened without
// blocking, so that a FIFO in place of the transcript stalls nobody. Throws
// std::system_error when it is no regular file or cannot be read.
[[nodiscard]] std::string readTranscriptWindow(const std::string& path);

// Hands `visit` the non-empty lines of a window from the newest to the
// oldest, until it returns false. The oldest may be the cut-off end of a
// longer line.
template <typename Visit>
void visitNewestFirst(std::string_view window, Visit&& visit)
{
    size_t end = window.size();
    while (end > 0) {
        const size_t newline = window.rfind('\n', end - 1);
        const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        if (end > start && !visit(window.substr(start, end - start)))
            return;
        end = newline == std::string_view::npos ? 0 : newline;
    }
}

} // namespace qv
