#pragma once

#include "core/sys/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::fuzz {

// An input that feeds two documents: the bytes before its first NUL and, when
// it has one, the bytes after it.
struct TwoParts {
    std::string_view first;
    std::optional<std::string_view> second;
};

inline TwoParts splitAtNul(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos)
        return {bytes, std::nullopt};
    return {bytes.substr(0, nul), bytes.substr(nul + 1)};
}

inline std::string_view asText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Puts the bytes in a new file at `path`. The old file is removed rather than
// truncated: ext4 flushes a truncated file to disk when it is closed, which
// would make every run wait on the disk.
inline void writeNewFile(const std::string& path, std::string_view bytes)
{
    ::unlink(path.c_str());
    UniqueFd fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    writeAll(fd.get(), bytes, path);
    fd.close();
}

inline void appendToFile(const std::string& path, std::string_view bytes)
{
    UniqueFd fd = openFile(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    writeAll(fd.get(), bytes, path);
    fd.close();
}

} // namespace qv::fuzz
