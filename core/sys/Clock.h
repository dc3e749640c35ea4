#pragma once

#include <string>

namespace qv {

// A calendar day in the local time zone.
struct LocalDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    bool operator==(const LocalDate&) const = default;

    // "2026-12-16"
    [[nodiscard]] std::string key() const;
};

// The wall clock and the local calendar, injected everywhere so that tests
// pick the time and the time zone.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since 1970-01-01 UTC.
    [[nodiscard]] virtual double now() const = 0;
    // The local calendar day that holds the instant t.
    [[nodiscard]] virtual LocalDate localDate(double t) const = 0;
    // The instant at which t's local day began.
    [[nodiscard]] virtual double startOfLocalDay(double t) const = 0;
};

// The real clock and the process's time zone (TZ, else the system's).
class SystemClock final : public Clock {
public:
    [[nodiscard]] double now() const override;
    [[nodiscard]] LocalDate localDate(double t) const override;
    [[nodiscard]] double startOfLocalDay(double t) const override;
};

// Whole days from the civil date 1970-01-01 to the given one (negative before).
[[nodiscard]] long long daysFromCivil(const LocalDate& date);
// The civil date that many days after 1970-01-01; the inverse of daysFromCivil.
[[nodiscard]] LocalDate civilFromDays(long long days);

} // namespace qv
