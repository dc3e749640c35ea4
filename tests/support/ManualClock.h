#pragma once

#include "core/sys/Clock.h"

#include <cmath>

namespace qv::test {

// A clock the test sets by hand, in a zone a fixed number of seconds east of UTC.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'700'000'000.0, double utcOffset = 0) : m_now(start), m_offset(utcOffset) {}

    [[nodiscard]] double now() const override { return m_now; }
    [[nodiscard]] LocalDate localDate(double t) const override
    {
        const long long days = static_cast<long long>(std::floor((t + m_offset) / 86400.0));
        return civilFromDays(days);
    }
    [[nodiscard]] double startOfLocalDay(double t) const override
    {
        return std::floor((t + m_offset) / 86400.0) * 86400.0 - m_offset;
    }

    void set(double t) { m_now = t; }
    void advance(double seconds) { m_now += seconds; }

    static LocalDate civilFromDays(long long z)
    {
        z += 719468;
        const long long era = (z >= 0 ? z : z - 146096) / 146097;
        const long long doe = z - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long y = yoe + era * 400;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        return LocalDate{static_cast<int>(y + (m <= 2)), m, d};
    }

private:
    double m_now;
    double m_offset;
};

} // namespace qv::test
