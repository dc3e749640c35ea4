#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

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

} // namespace qv
