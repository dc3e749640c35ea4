#pragma once

#include "core/model/TokenUsage.h"
#include "core/readers/ByteSearch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::transcript {

// The token counts of one assistant message.
struct MessageUsage {
    double at = 0; // the record's time stamp, or when it was read
    std::string model;
    int64_t input = 0;
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t write5m = 0;
    int64_t write1h = 0;

    bool operator==(const MessageUsage&) const = default;
};

// What one line says of its message's usage. Without a key the line names no
// message and counts as a message of its own.
struct NotedUsage {
    std::optional<std::string> key;
    MessageUsage usage;
};

// Byte patterns every line with usage holds; lines without both are never parsed for it.
inline constexpr BytePattern usageKey{"\"usage\":{", 7};
inline constexpr BytePattern assistantKey{"\"type\":\"assistant\"", 9};
// Lines this long or longer are never parsed for usage.
inline constexpr uint64_t usageLineLimit = 2'000'000;

// Whether a line passes the byte tests that come before parsing it for usage.
[[nodiscard]] bool mayCarryUsage(std::string_view line);

// The usage of one transcript's messages since yesterday's start, by message,
// so that lines repeating a message count it once.
class MessageUsages {
public:
    void note(NotedUsage noted);

    // Today's totals, priced; drops the messages from before yesterday's start.
    // Nothing when no message was ever noted.
    [[nodiscard]] std::optional<TokenUsage> usageToday(double todayStart);

    [[nodiscard]] size_t size() const { return m_byKey.size(); }

private:
    std::unordered_map<std::string, MessageUsage> m_byKey;
    uint64_t m_unnamed = 0;
};

} // namespace qv::transcript
