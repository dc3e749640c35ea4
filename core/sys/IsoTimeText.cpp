#include "core/sys/IsoTime.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>

// The text form has a file of its own, so that a program that only reads
// record times does not load the formatting library.
namespace qv {

std::string internetDateTimeText(double seconds)
{
    double whole = std::floor(seconds);
    long long millis = std::llround((seconds - whole) * 1000);
    if (millis == 1000) {
        whole += 1;
        millis = 0;
    }
    const std::time_t t = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

} // namespace qv
