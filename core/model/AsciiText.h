#pragma once

#include <string>
#include <string_view>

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

} // namespace qv
