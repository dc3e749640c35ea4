#pragma once

namespace qv {

// 2001-01-01 00:00:00 UTC in seconds since 1970. The drift of the cards and
// the shimmer's phase count from it, so the scene moves the same on every
// screen that shows it at the same moment.
inline constexpr double referenceDate = 978307200;

[[nodiscard]] constexpr double sinceReferenceDate(double date)
{
    return date - referenceDate;
}

} // namespace qv
