#pragma once

#include <string>
#include <string_view>

namespace qv::ToolText {

// Removes every occurrence of a non-empty piece, left to right.
inline void removeAll(std::string& text, std::string_view piece)
{
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

} // namespace qv::ToolText
