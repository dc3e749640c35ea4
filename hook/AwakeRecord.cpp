#include "hook/AwakeRecord.h"

#include "core/model/NumberText.h"

#include <charconv>
#include <vector>

namespace qv {

namespace {

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// The whole piece must read as the number; anything else gives 0.
template <typename Number>
Number numberOr0(std::string_view piece)
{
    Number value{};
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return error == std::errc() && end == piece.data() + piece.size() ? value : Number{};
}

} // namespace

AwakeRecord parseAwakeRecord(std::string_view text)
{
    const auto pieces = nonEmptyPieces(text, '|');
    if (pieces.size() != 3)
        return {};
    return AwakeRecord{numberOr0<int32_t>(pieces[0]), numberOr0<double>(pieces[1]), std::string(pieces[2])};
}

std::string formatAwakeRecord(const AwakeRecord& record)
{
    return std::to_string(record.pid) + "|" + shortestDecimal(record.startedAt) + "|" + record.flags;
}

} // namespace qv
