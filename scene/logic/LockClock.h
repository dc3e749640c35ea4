#pragma once

#include "core/sys/Clock.h"
#include "scene/logic/DateSettings.h"

#include <string>
#include <string_view>

// The texts and measures of the scene's big clock: a short date line over
// the time of day, redrawn at the start of every minute.
namespace qv::LockClock {

// The template of the date line: abbreviated weekday, day and month, in the
// locale's own order.
inline constexpr std::string_view dateTemplate = "EEEdMMM";
// The locale's preferred hour field; its pattern says 12 or 24 hours.
inline constexpr std::string_view hourSkeleton = "j";
inline constexpr std::string_view twelveHourPattern = "h:mm";
inline constexpr std::string_view twentyFourHourPattern = "HH:mm";

// "h:mm" for a 12-hour clock, "HH:mm" for a 24-hour one. The user's own
// hour cycle decides where the settings carry one; otherwise the locale's:
// 12 hours where its hour has an am/pm field, else (also when the locale
// gives no pattern) 24. Asked afresh on every call, so a changed 12/24-hour
// setting shows at the next minute.
[[nodiscard]] std::string timePattern(const DateSettings& settings);

// The time of day at `date` (seconds since 1970): "9:05" on a 12-hour clock
// (no am/pm marker, no leading zero), "09:05" on a 24-hour one. Empty for a
// date that is not finite.
[[nodiscard]] std::string timeText(double date, const DateSettings& settings = {});

// The date line: the locale's weekday, day and month with every "," removed
// ("Tue Nov 14", "Di. 14. Nov."). Empty for a date that is not finite.
[[nodiscard]] std::string dateText(double date, const DateSettings& settings = {});

// The start of the minute after `date`: when the clock next changes.
[[nodiscard]] double nextMinute(double date);

// What the clock shows now and when it next changes.
struct Reading {
    std::string date;
    std::string time;
    double nextMinute = 0;

    bool operator==(const Reading&) const = default;
};

[[nodiscard]] Reading read(const Clock& clock, const DateSettings& settings = {});

// Base lengths, multiplied by the scene scale s.
inline constexpr double dateLineSize = 31;
inline constexpr double timeSize = 128;
inline constexpr double timeKerning = -2;
inline constexpr double shadowRadius = 10;
inline constexpr double shadowOffsetY = 4;
inline constexpr double timeTopMargin = -12;
inline constexpr double stackSpacing = 0;
inline constexpr double stackTopMargin = 88;

// Opacities of white (black for the shadow).
inline constexpr double dateLineOpacity = 0.78;
inline constexpr double timeTopOpacity = 0.62;
inline constexpr double timeBottomOpacity = 0.42;
inline constexpr double highlightOpacity = 0.35;
inline constexpr double shadowOpacity = 0.35;

// The clock's lengths at scale s.
struct Metrics {
    double dateLineSize = 0;
    double timeSize = 0;
    double timeKerning = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
    double timeTopMargin = 0;
    double stackSpacing = 0;
    double stackTopMargin = 0;

    bool operator==(const Metrics&) const = default;
};

[[nodiscard]] Metrics metrics(double s);

} // namespace qv::LockClock
