#include "hook/TranscriptWindow.h"

#include "core/sys/Files.h"

namespace qv {

std::string readTranscriptWindow(const std::string& path)
{
    const RegularFile file = openRegularFile(path);
    const auto size = static_cast<size_t>(file.size);
    const size_t start = size >= transcriptPeekBytes ? size - transcriptPeekBytes : 0;
    std::string window(size - start, '\0');
    window.resize(readAt(file.fd.get(), window.data(), window.size(), static_cast<int64_t>(start), path));
    return window;
}

} // namespace qv
