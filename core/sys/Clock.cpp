#include "core/sys/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace qv {

std::string LocalDate::key() const
{
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

double SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {

std::tm localTime(double t)
{
    const std::time_t seconds = static_cast<std::time_t>(std::floor(t));
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}

} // namespace

LocalDate SystemClock::localDate(double t) const
{
    const std::tm fields = localTime(t);
    return LocalDate{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
}

double SystemClock::startOfLocalDay(double t) const
{
    std::tm fields = localTime(t);
    fields.tm_hour = 0;
    fields.tm_min = 0;
    fields.tm_sec = 0;
    fields.tm_isdst = -1; // let the zone say whether midnight was in summer time
    return static_cast<double>(std::mktime(&fields));
}

} // namespace qv
