#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace qv {

// Token counts come from other programs' records and reach the ends of the
// 64-bit range (a count of 1e20 is read as the largest one). Every sum or
// difference of counts goes through these and stops at those ends instead of
// wrapping around to a figure of the other sign.
[[nodiscard]] constexpr int64_t addTokens(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

[[nodiscard]] constexpr int64_t subtractTokens(int64_t a, int64_t b)
{
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The counts added from left to right.
[[nodiscard]] constexpr int64_t sumTokens(std::initializer_list<int64_t> counts)
{
    int64_t sum = 0;
    for (const int64_t count : counts)
        sum = addTokens(sum, count);
    return sum;
}

} // namespace qv
