#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qv {

// How the hours of a time of day are counted.
enum class HourCycle { twelve, twentyFour };

// The locale and time zone in which dates are written; injected so that the
// texts can be checked under fixed ones.
struct DateSettings {
    // An ICU or POSIX locale name ("de_DE", "de_DE.UTF-8"); empty: the
    // locale the environment chooses for dates and times.
    std::string locale;
    // An IANA zone ("Europe/Berlin"); empty: the system's zone, looked up
    // afresh on every use so that a change of zone shows at the next text.
    std::string timeZone;
    // The user's own choice of a 12- or 24-hour clock, where the desktop
    // keeps one; absent: the locale's convention.
    std::optional<HourCycle> hourCycle;

    bool operator==(const DateSettings&) const = default;
};

// Where the user's choice of a 12- or 24-hour clock comes from: the
// application gives the desktop's setting, for every scene of the process.
// Asked afresh at every use, so a change shows at the clocks' next minute.
using HourCycleReader = std::function<std::optional<HourCycle>()>;
void setHourCycleReader(HourCycleReader reader);

// The environment's locale and zone, with the hour cycle the reader gives
// now (none without a reader).
[[nodiscard]] DateSettings currentDateSettings();

// The locale name for dates that the environment chooses, as the C library
// would: LC_ALL, else LC_TIME, else LANG, else "C".
[[nodiscard]] std::string environmentTimeLocale();

// A POSIX locale name as ICU names it: "de_DE.UTF-8" is "de_DE", and the C
// locale is ICU's "en_US_POSIX".
[[nodiscard]] std::string icuLocaleName(const std::string& posixName);

} // namespace qv
