#pragma once

#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace qv {

// A compiled PCRE2 pattern in UTF mode, compiled once and matched through the
// JIT when the platform has one. \d, \w, \W, \s and \S have the meaning
// they have in ICU, for which the patterns are written: \d is a decimal digit
// of any script, \w is [\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\u200C\u200D] and
// \s is \p{White_Space}. Patterns are the program's own: a bad one, or one
// that uses ICU's \b, or \W inside a class, is a programming error and throws
// std::logic_error.
class Regex {
public:
    explicit Regex(std::string_view pattern);
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    ~Regex();

    // Every match replaced by the template, in which "$1" is the first group.
    // The subject must be well-formed UTF-8.
    [[nodiscard]] std::string replaceAll(std::string_view subject, std::string_view replacement) const;

private:
    pcre2_real_code_8* m_code = nullptr;
};

} // namespace qv
