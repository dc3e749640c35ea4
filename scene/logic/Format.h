#pragma once

#include <cstdint>
#include <string>

// The short time texts of the cards, progress rows, queue rows, the scene's
// footer and the away recap. Plain ASCII digits, never grouped, whatever the
// process's locale.
namespace qv::Format {

// How long something took: "42s", "5m", "1h 5m". Negative counts as 0.
[[nodiscard]] std::string duration(double seconds);

// How long ago: "now" under 10 s (negative too), "12s ago", "5m ago", "30h ago".
[[nodiscard]] std::string ago(int64_t seconds);

// Elapsed time as a clock: "4:07", "59:59", "1:00:00". Negative counts as 0.
[[nodiscard]] std::string clock(double seconds);

} // namespace qv::Format
