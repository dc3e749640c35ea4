#include "core/text/ToolText.h"

#include "core/text/Pieces.h"
#include "core/text/Unicode.h"

#include <algorithm>

namespace qv::ToolText {

namespace {

constexpr std::string_view ellipsis = "…";

} // namespace

std::string clip(std::string_view text, int limit)
{
    std::string joined = unicode::validUtf8(text);
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    const std::string_view trimmed = unicode::trimBlanks(joined);
    const auto keep = static_cast<size_t>(std::max(limit, 1) - 1);
    const std::string_view head = unicode::firstCharacters(trimmed, keep);
    const std::string_view rest = trimmed.substr(head.size());
    // The text fits when at most one character follows the kept ones.
    if (rest.empty() || unicode::firstCharacters(rest, 1).size() == rest.size())
        return std::string(trimmed);
    return std::string(head) + std::string(ellipsis);
}

std::optional<std::string> narration(std::string_view text)
{
    const std::string valid = unicode::validUtf8(text);
    std::string body(unicode::trimWhiteSpace(valid));
    if (body.empty())
        return std::nullopt;
    removeAll(body, "`");
    removeAll(body, "**");
    removeAll(body, "#");
    const size_t blankLine = body.find("\n\n");
    return clip(std::string_view(body).substr(0, blankLine), narrationLimit);
}

} // namespace qv::ToolText
