#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Seconds since 1970 of an internet date-time with fractional seconds, as the
// agents stamp their records: "2026-03-01T09:15:42.123Z" or with an offset
// such as "+02:00". Anything else (no fraction, a date alone, out-of-range
// fields) is no time.
[[nodiscard]] std::optional<double> parseInternetDateTime(std::string_view text);

// The instant in UTC with milliseconds, the form Claude Code stamps records
// with: "2026-03-01T05:00:00.000Z".
[[nodiscard]] std::string internetDateTimeText(double seconds);

} // namespace qv
