#include "app/support/FileState.h"

#include <cmath>
#include <fmt/format.h>
#include <sys/stat.h>

namespace qv::Diagnostics {

std::string ago(int64_t seconds)
{
    if (seconds < 0)
        return "?";
    if (seconds <= 119)
        return fmt::format("{}s ago", seconds);
    if (seconds <= 7'199)
        return fmt::format("{}m ago", seconds / 60);
    if (seconds <= 172'799)
        return fmt::format("{}h ago", seconds / 3'600);
    return fmt::format("{}d ago", seconds / 86'400);
}

std::string byteCount(int64_t bytes)
{
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1'000)
        return fmt::format("{} bytes", bytes);
    const double value = static_cast<double>(bytes);
    if (value < 999'500)
        return fmt::format("{:.0f} KB", value / 1e3);
    if (value < 999'950'000)
        return fmt::format("{:.1f} MB", value / 1e6);
    return fmt::format("{:.2f} GB", value / 1e9);
}

std::string fileState(const std::string& path, double now)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "missing";
    const double modified = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    const auto age = static_cast<int64_t>(std::trunc(now - modified));
    const std::string mode = fmt::format("{:04o}", info.st_mode & 07777);
    const std::string what = S_ISDIR(info.st_mode) ? std::string("present") : byteCount(info.st_size);
    return fmt::format("{}, {}, changed {}", what, mode, ago(age));
}

} // namespace qv::Diagnostics
