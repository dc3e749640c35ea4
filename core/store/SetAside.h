#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qv {

// More kept-aside files of one second than anyone makes by hand.
inline constexpr int asideNamesPerSecond = 100;

// The n-th name (from 1) for a file set aside at `now` (seconds since 1970):
// "<path>.unreadable-20260105T103107Z", then with "-2", "-3", ... after it, so
// that an earlier copy is never replaced.
[[nodiscard]] std::string asideName(const std::string& path, double now, int n);

// Offers `take` each aside name in turn until it takes one (true), and gives
// that name; nothing when every name of that second was taken already.
[[nodiscard]] std::optional<std::string> firstFreeAsideName(const std::string& path, double now,
                                                            const std::function<bool(const std::string&)>& take);

// Renames a file that could not be read to the first free aside name beside
// it: whatever the file held stays for its owner to look into. Gives the new
// name; nothing when there is no file any more. Throws std::system_error.
[[nodiscard]] std::optional<std::string> moveAside(const std::string& path, double now);

} // namespace qv
