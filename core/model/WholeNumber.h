#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace qv {

// A double truncated toward zero to 64 bits, held at the ends of the range
// instead of overflowing (a plain cast of such a value is undefined); NaN
// gives 0.
[[nodiscard]] inline int64_t truncatedInt64(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The whole text read as a decimal number of this type; nothing for an empty
// text, a sign or byte the type does not take, or a value out of its range.
template <typename Number>
[[nodiscard]] std::optional<Number> wholeNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace qv
