#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Character-level helpers for the texts the scene shows. A "character" is an
// extended grapheme cluster: a family emoji or a letter with its accent is one.
namespace qv::unicode {

// The text with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD; a copy only when something had to be replaced.
[[nodiscard]] std::string validUtf8(std::string_view text);
[[nodiscard]] bool isValidUtf8(std::string_view text);

// Blanks: general category Zs and the tab. White space: blanks, U+000A to
// U+000D, U+0085 and the categories Zl and Zp.
[[nodiscard]] bool isBlank(char32_t c);
[[nodiscard]] bool isWhiteSpace(char32_t c);

// Both take well-formed UTF-8 and trim at both ends only.
[[nodiscard]] std::string_view trimBlanks(std::string_view text);
[[nodiscard]] std::string_view trimWhiteSpace(std::string_view text);

// The words of a text split at blanks: a run of blanks separates like one,
// and no word is empty.
[[nodiscard]] std::vector<std::string_view> wordsBetweenBlanks(std::string_view text);

// Characters in well-formed UTF-8.
[[nodiscard]] size_t characterCount(std::string_view text);

// The bytes of the first `count` characters (all of them when there are fewer).
[[nodiscard]] std::string_view firstCharacters(std::string_view text, size_t count);

// The first character turned to lower or upper case, code point by code
// point; the rest is unchanged. "été" gives "Été" and "e\u0301te" "E\u0301te".
[[nodiscard]] std::string lowercaseFirst(std::string_view text);
[[nodiscard]] std::string uppercaseFirst(std::string_view text);

// The whole text turned to lower case, code point by code point, in every
// script: "ÉTÉ" gives "été". Each code point maps to one (Unicode's simple
// case mappings), so "ß" upper-cases to itself and a final "Σ" gives "σ".
[[nodiscard]] std::string lowercase(std::string_view text);

// The Unicode scalar values of a text, in order; each ill-formed sequence
// reads as one U+FFFD, as validUtf8 replaces it.
[[nodiscard]] std::u32string scalarValues(std::string_view text);

// The first character of each word in title case and every other code point
// in lower case; words are what white space separates. "sunset-at DAWN"
// gives "Sunset-at Dawn", and a word that starts with a digit keeps it:
// "1ST" gives "1st".
[[nodiscard]] std::string capitalized(std::string_view text);

// The characters of well-formed UTF-8 that start with a letter or a number of
// any script, or with one of `alsoKept`, in order; the rest are dropped.
// "Sunset at Dawn!" gives "SunsetatDawn" and "Café №5" "Café5".
[[nodiscard]] std::string lettersAndNumbers(std::string_view text, std::u32string_view alsoKept = {});

// Whether the character after the first one starts with an upper-case letter.
[[nodiscard]] bool secondIsUppercase(std::string_view text);

} // namespace qv::unicode
