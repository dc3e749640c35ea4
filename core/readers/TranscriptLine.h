#pragma once

#include "core/readers/LineDecoder.h"
#include "core/readers/TranscriptRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::transcript {

// Lines longer than this are searched for tool result identifiers by bytes
// before anyone parses them.
inline constexpr uint64_t hugeLine = 150'000;

// One complete line of the kept window. Its bytes are held until the first
// time it is parsed; from then on only its compact record is.
class Line {
public:
    // A line of ordinary size, held by its bytes.
    explicit Line(std::string_view bytes);
    // A line too long to hold: its size and the result identifiers found in it.
    Line(uint64_t size, std::vector<std::string> resultIds);

    Line(Line&&) noexcept = default;
    Line& operator=(Line&&) noexcept = default;

    [[nodiscard]] uint64_t size() const { return m_size; }
    // The bytes, while the line has not been parsed.
    [[nodiscard]] std::string_view bytes() const { return m_bytes; }
    [[nodiscard]] bool parsed() const { return m_parsed; }

    // The tool result identifiers of a line longer than `hugeLine`, found by
    // byte search; nothing for shorter lines.
    [[nodiscard]] const std::optional<std::vector<std::string>>& hugeResultIds() const { return m_hugeResultIds; }

    // The line's record, parsed on the first request and never again; null
    // when the line is not a JSON object or was too long to hold.
    [[nodiscard]] const LineRecord* object(LineDecoder& decoder);

    // Takes the record of a parse that happened elsewhere.
    void setRecord(std::optional<LineRecord> record);

private:
    uint64_t m_size = 0;
    std::string m_bytes;
    bool m_parsed = false;
    std::unique_ptr<LineRecord> m_record;
    std::optional<std::vector<std::string>> m_hugeResultIds;
};

} // namespace qv::transcript
