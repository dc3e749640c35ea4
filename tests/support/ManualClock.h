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

private:
    double m_now;
    double m_offset;
};

} // namespace qv::test
