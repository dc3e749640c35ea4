#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// caffeinate.pid: the keep-awake helper the hook program started last, as
// "<pid>|<start time>|<flags>". A missing or malformed record reads as pid 0,
// start 0 and no flags.
struct AwakeRecord {
    int32_t pid = 0;
    double startedAt = 0;
    std::string flags; // "i" or "di"

    bool operator==(const AwakeRecord&) const = default;
};

[[nodiscard]] AwakeRecord parseAwakeRecord(std::string_view text);
[[nodiscard]] std::string formatAwakeRecord(const AwakeRecord& record);

} // namespace qv
