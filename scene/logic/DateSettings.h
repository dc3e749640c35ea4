#pragma once

#include <string>

namespace qv {

// The locale and time zone in which dates are written; injected so that the
// texts can be checked under fixed ones.
struct DateSettings {
    // An ICU or POSIX locale name ("de_DE", "de_DE.UTF-8"); empty: the
    // locale the environment chooses for dates and times.
    std::string locale;
    // An IANA zone ("Europe/Berlin"); empty: the system's zone, looked up
    // afresh on every use so that a change of zone shows at the next text.
    std::string timeZone;

    bool operator==(const DateSettings&) const = default;
};

// The locale name for dates that the environment chooses, as the C library
// would: LC_ALL, else LC_TIME, else LANG, else "C".
[[nodiscard]] std::string environmentTimeLocale();

// A POSIX locale name as ICU names it: "de_DE.UTF-8" is "de_DE", and the C
// locale is ICU's "en_US_POSIX".
[[nodiscard]] std::string icuLocaleName(const std::string& posixName);

} // namespace qv
