#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/text/Regex.h"

#include <pcre2.h>

#include <stdexcept>

namespace qv {

namespace {

// ICU's word characters and white space. PCRE2's own \w is letters, numbers
// and "_" (so it takes "²" and leaves out combining marks and "Ⓐ"), and its
// \s also takes U+180E.
constexpr std::string_view wordMembers = R"(\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D})";
constexpr std::string_view space = R"(\p{White_Space})";
constexpr std::string_view nonSpace = R"(\P{White_Space})";

std::string errorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n)) : "unknown error";
}

[[noreturn]] void refuse(std::string_view pattern, std::string_view what)
{
    throw std::logic_error("cannot take the pattern " + std::string(pattern) + " for ICU's: " + std::string(what));
}

// The PCRE2 form of the escape `\<letter>`, inside a bracketed class or not.
std::string escapeFor(std::string_view pattern, char letter, bool inClass)
{
    switch (letter) {
    case 'w':
        return inClass ? std::string(wordMembers) : "[" + std::string(wordMembers) + "]";
    case 'W':
        if (inClass)
            refuse(pattern, "\\W inside a class");
        return "[^" + std::string(wordMembers) + "]";
    case 's':
        return std::string(space);
    case 'S':
        return std::string(nonSpace);
    case 'b':
    case 'B':
        if (!inClass)
            refuse(pattern, "a word boundary, which ICU draws differently");
        break;
    case 'Q':
        refuse(pattern, "quoting");
    }
    return {'\\', letter};
}

// The pattern with \w, \W, \s and \S spelt out as ICU defines them.
std::string withIcuClasses(std::string_view pattern)
{
    std::string out;
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            out += escapeFor(pattern, pattern[++i], inClass);
            continue;
        }
        out += c;
        if (c == ']' && inClass) {
            inClass = false;
        } else if (c == '[') {
            if (inClass)
                refuse(pattern, "a set inside a set");
            inClass = true;
            // A "]" first in the class, after an optional "^", stands for itself.
            for (const char literal : {'^', ']'}) {
                if (i + 1 < pattern.size() && pattern[i + 1] == literal)
                    out += pattern[++i];
            }
        }
    }
    return out;
}

} // namespace

Regex::Regex(std::string_view pattern)
{
    const std::string translated = withIcuClasses(pattern);
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), PCRE2_UTF | PCRE2_UCP,
                           &error, &offset, nullptr);
    if (!m_code)
        throw std::logic_error("cannot compile the pattern " + std::string(pattern) + ": " + errorText(error));
    // Without a JIT for this machine the interpreter matches the same way.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex()
{
    pcre2_code_free(m_code);
}

std::string Regex::replaceAll(std::string_view subject, std::string_view replacement) const
{
    // The subject is checked once by the caller; PCRE2 need not check it again.
    const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_NO_UTF_CHECK;
    std::string out(subject.size() + 16, '\0');
    for (;;) {
        PCRE2_SIZE size = out.size();
        const int rc = pcre2_substitute(m_code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                        options, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                        replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &size);
        if (rc >= 0) {
            out.resize(size);
            return out;
        }
        if (rc != PCRE2_ERROR_NOMEMORY)
            throw std::logic_error("cannot substitute: " + errorText(rc));
        out.resize(size);
    }
}

} // namespace qv
