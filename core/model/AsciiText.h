#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The letters A to Z turned to a to z, every other byte kept. For identifiers
// and extensions, whose letters are ASCII: the C library's tolower follows the
// process's locale and leaves "I" as it is in a Turkish one. Names that people
// read are lower-cased in every script by unicode::lowercase.
[[nodiscard]] inline std::string asciiLowercase(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Hands `take` the words of a text between any of the separator bytes,
// empty ones dropped, the first `most` of them; how many it handed.
template <typename Take>
size_t forEachWord(std::string_view text, std::string_view separators, size_t most, Take&& take)
{
    size_t count = 0;
    while (count < most) {
        const size_t start = text.find_first_not_of(separators);
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const size_t end = std::min(text.find_first_of(separators), text.size());
        take(text.substr(0, end));
        ++count;
        text.remove_prefix(end);
    }
    return count;
}

// The words of a text between any of the separator bytes, empty ones
// dropped, the first `most` of them.
[[nodiscard]] inline std::vector<std::string_view> splitWords(std::string_view text, std::string_view separators,
                                                              size_t most = std::numeric_limits<size_t>::max())
{
    std::vector<std::string_view> words;
    forEachWord(text, separators, most, [&](std::string_view word) { words.push_back(word); });
    return words;
}

// Every occurrence of `what` in the text replaced by `with`, left to right;
// a replacement is never searched again.
inline void replaceAll(std::string& text, std::string_view what, std::string_view with)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace qv
