#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/text/Regex.h"

#include <pcre2.h>

#include <stdexcept>

namespace qv {

namespace {

std::string errorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n)) : "unknown error";
}

} // namespace

Regex::Regex(std::string_view pattern)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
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
