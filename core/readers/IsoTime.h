#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Internet date-times with fractional seconds, as agents stamp their records:
// 2025-03-04T05:00:00.000Z, or with an offset such as +01:00.

// Seconds since 1970; nothing for a text of any other form or an impossible date.
[[nodiscard]] std::optional<double> parseIsoTime(std::string_view text);

// The instant in UTC with milliseconds: 2025-03-04T05:00:00.000Z.
[[nodiscard]] std::string isoTimeText(double seconds);

} // namespace qv
