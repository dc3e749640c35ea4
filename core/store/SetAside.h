#pragma once

#include <optional>
#include <string>

namespace qv {

// Renames a file that could not be read to "<name>.unreadable-20260105T103107Z"
// beside it (the time `now`, seconds since 1970, in UTC), or with "-2", "-3",
// ... after that when the name is taken: an earlier copy is never replaced,
// and whatever the file held stays for its owner to look into. Gives the new
// name; nothing when there is no file any more. Throws std::system_error.
[[nodiscard]] std::optional<std::string> moveAside(const std::string& path, double now);

} // namespace qv
