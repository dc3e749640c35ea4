#pragma once

#include "core/readers/ResultIds.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::transcript {

// One complete line, without its line feed.
struct CutLine {
    std::string_view bytes;              // empty for an oversized line
    uint64_t size = 0;
    bool oversized = false;              // longer than the cutter holds
    std::vector<std::string> resultIds;  // of an oversized line, when the cutter looks for them
};

// Cuts a byte stream into lines at every line feed. The bytes of an unfinished
// line are held until its line feed arrives, but never more than `holdLimit`
// of them: a longer line is passed on as oversized, with its size and, when
// asked for, the tool result identifiers found in it on the way.
class LineCutter {
public:
    LineCutter(uint64_t holdLimit, bool findResultIds) : m_holdLimit(holdLimit), m_findResultIds(findResultIds) {}

    // Calls onLine(CutLine&&) for every line the bytes complete, in order;
    // empty lines included. The bytes of a line are valid during the call only.
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine&& onLine)
    {
        while (!bytes.empty()) {
            const size_t feedAt = bytes.find('\n');
            if (feedAt == std::string_view::npos) {
                hold(bytes);
                return;
            }
            const std::string_view piece = bytes.substr(0, feedAt);
            bytes.remove_prefix(feedAt + 1);
            if (m_size == 0) {
                onLine(whole(piece));
                continue;
            }
            hold(piece);
            onLine(release());
        }
    }

    // Forgets the unfinished line.
    void clear();
    // Takes over the other cutter's unfinished line, as if its bytes had been
    // fed here; the tool result identifiers in them are not looked for.
    void carryOn(LineCutter&& other);
    // Bytes of the unfinished line so far, held or not.
    [[nodiscard]] uint64_t unfinishedSize() const { return m_size; }

private:
    CutLine whole(std::string_view piece) const;
    void hold(std::string_view piece);
    CutLine release();

    uint64_t m_holdLimit;
    bool m_findResultIds;
    std::string m_held;
    uint64_t m_size = 0;
    bool m_oversized = false;
    ResultIdSearch m_ids;
    // The bytes of the line most recently released, kept alive for its call.
    std::string m_released;
};

} // namespace qv::transcript
