#include "core/store/SetAside.h"

#include "core/sys/Files.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <system_error>

namespace qv {

namespace {

std::tm utcFields(double seconds)
{
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm fields{};
    gmtime_r(&whole, &fields);
    return fields;
}

} // namespace

std::string asideName(const std::string& path, double now, int n)
{
    const std::string stem = fmt::format("{}.unreadable-{:%Y%m%dT%H%M%SZ}", path, utcFields(now));
    return n == 1 ? stem : fmt::format("{}-{}", stem, n);
}

std::optional<std::string> firstFreeAsideName(const std::string& path, double now,
                                              const std::function<bool(const std::string&)>& take)
{
    for (int n = 1; n <= asideNamesPerSecond; ++n) {
        const std::string aside = asideName(path, now, n);
        if (take(aside))
            return aside;
    }
    return std::nullopt;
}

std::optional<std::string> moveAside(const std::string& path, double now)
{
    try {
        const auto taken = [&](const std::string& aside) { return renameWithoutReplacing(path, aside); };
        if (auto aside = firstFreeAsideName(path, now, taken))
            return aside;
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory && !pathExists(path))
            return std::nullopt;
        throw;
    }
    throwSystemError(EEXIST, "no free name beside", path);
}

} // namespace qv
