#pragma once

#include <cstdint>
#include <string>

namespace qv::Diagnostics {

// How long ago, in the coarsest unit that still says enough: "119s ago",
// "2m ago" (minutes from 120 s), "47h ago" (hours from 7,200 s), "2d ago"
// (days from 172,800 s); "?" for a negative age.
[[nodiscard]] std::string ago(int64_t seconds);

// A file size as people read it, in powers of 1000: "512 bytes", "12 KB",
// "1.2 MB", "1.23 GB".
[[nodiscard]] std::string byteCount(int64_t bytes);

// What is at the path, the item itself rather than what a link points to:
// "missing"; "present, 0700, changed 2m ago" for a folder; "12 KB, 0600,
// changed 5s ago" for anything else. `now` is seconds since 1970.
[[nodiscard]] std::string fileState(const std::string& path, double now);

} // namespace qv::Diagnostics
