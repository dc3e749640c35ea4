#pragma once

#include "core/readers/ByteSearch.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::transcript {

// The key that opens a tool result's call identifier, found by byte search in
// lines too large to parse.
inline constexpr BytePattern toolUseIdKey{"\"tool_use_id\":\"", 9};

// Every identifier that follows the key, up to the next double quote, in the
// order found; the search stops at a key whose closing quote is missing.
[[nodiscard]] std::vector<std::string> resultIds(std::string_view line);

// The same search over a line that arrives in pieces and is never held whole.
class ResultIdSearch {
public:
    void feed(std::string_view bytes);
    // The identifiers of the whole line; the search starts afresh afterwards.
    [[nodiscard]] std::vector<std::string> finish();

private:
    // Bytes that may hold the start of a key or an identifier still open.
    std::string m_carry;
    std::vector<std::string> m_found;
    bool m_stopped = false;
};

} // namespace qv::transcript
