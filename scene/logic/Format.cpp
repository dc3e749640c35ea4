#include "scene/logic/Format.h"

#include "core/model/WholeNumber.h"

#include <algorithm>
#include <fmt/format.h>

namespace qv::Format {

namespace {

constexpr int64_t minute = 60;
constexpr int64_t hour = 3600;
// Below this many seconds a moment counts as now.
constexpr int64_t nowWindow = 10;

// Differences of time stamps that are not finite or do not fit in 64 bits
// have no text of their own: NaN reads as 0 and the rest is held at the
// ends of the range, so every input gives a text.
int64_t wholeSeconds(double seconds)
{
    return std::max<int64_t>(truncatedInt64(seconds), 0);
}

} // namespace

std::string duration(double seconds)
{
    const int64_t n = wholeSeconds(seconds);
    if (n < minute)
        return fmt::format("{}s", n);
    if (n < hour)
        return fmt::format("{}m", n / minute);
    return fmt::format("{}h {}m", n / hour, n % hour / minute);
}

std::string ago(int64_t seconds)
{
    if (seconds < nowWindow)
        return "now";
    if (seconds < minute)
        return fmt::format("{}s ago", seconds);
    if (seconds < hour)
        return fmt::format("{}m ago", seconds / minute);
    return fmt::format("{}h ago", seconds / hour);
}

std::string clock(double seconds)
{
    const int64_t n = wholeSeconds(seconds);
    if (n < hour)
        return fmt::format("{}:{:02}", n / minute, n % minute);
    return fmt::format("{}:{:02}:{:02}", n / hour, n % hour / minute, n % minute);
}

} // namespace qv::Format
