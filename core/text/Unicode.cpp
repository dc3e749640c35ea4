#include "core/text/Unicode.h"

#include <utf8proc.h>

namespace qv::unicode {

namespace {

constexpr char32_t replacement = 0xFFFD;

struct Decoded {
    char32_t c;
    size_t size; // bytes taken, also of a malformed sequence
    bool valid;
};

// The number of bytes of the longest prefix of a well-formed sequence that
// starts at `at`: a broken sequence is replaced as one U+FFFD, as Unicode
// recommends, not one per byte.
size_t malformedLength(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    unsigned char low = 0x80, high = 0xBF;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    size_t taken = 1;
    while (taken < length && at + taken < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at + taken]);
        if (byte < low || byte > high)
            break;
        low = 0x80, high = 0xBF;
        ++taken;
    }
    return taken;
}

Decoded decodeAt(std::string_view text, size_t at)
{
    utf8proc_int32_t c = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at);
    const utf8proc_ssize_t n = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - at), &c);
    if (n <= 0)
        return {replacement, malformedLength(text, at), false};
    return {static_cast<char32_t>(c), static_cast<size_t>(n), true};
}

// The start of the code point that ends at `end`, in well-formed UTF-8.
size_t previousStart(std::string_view text, size_t end)
{
    size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

void append(std::string& out, char32_t c)
{
    utf8proc_uint8_t buffer[4];
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// Walks the character boundaries of well-formed UTF-8.
class Characters {
public:
    explicit Characters(std::string_view text) : m_text(text) {}

    // The end of the next character, or nothing at the end of the text.
    bool next(size_t& end)
    {
        if (m_at >= m_text.size())
            return false;
        Decoded first = decodeAt(m_text, m_at);
        m_at += first.size;
        utf8proc_int32_t state = 0;
        auto previous = static_cast<utf8proc_int32_t>(first.c);
        while (m_at < m_text.size()) {
            const Decoded d = decodeAt(m_text, m_at);
            const auto c = static_cast<utf8proc_int32_t>(d.c);
            if (utf8proc_grapheme_break_stateful(previous, c, &state))
                break;
            previous = c;
            m_at += d.size;
        }
        end = m_at;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

template <typename Predicate>
std::string_view trim(std::string_view text, Predicate keepOut)
{
    size_t start = 0;
    while (start < text.size()) {
        const Decoded d = decodeAt(text, start);
        if (!keepOut(d.c))
            break;
        start += d.size;
    }
    size_t end = text.size();
    while (end > start) {
        const size_t at = previousStart(text, end);
        if (!keepOut(decodeAt(text, at).c))
            break;
        end = at;
    }
    return text.substr(start, end - start);
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const Decoded d = decodeAt(text, at);
        if (!d.valid)
            return false;
        at += d.size;
    }
    return true;
}

std::string validUtf8(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        if (d.valid)
            out.append(text.substr(at, d.size));
        else
            append(out, replacement);
        at += d.size;
    }
    return out;
}

bool isBlank(char32_t c)
{
    return c == U'\t' || utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

bool isWhiteSpace(char32_t c)
{
    if (isBlank(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85)
        return true;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

std::string_view trimBlanks(std::string_view text)
{
    return trim(text, isBlank);
}

std::string_view trimWhiteSpace(std::string_view text)
{
    return trim(text, isWhiteSpace);
}

std::vector<std::string_view> wordsBetweenBlanks(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        if (isBlank(d.c)) {
            if (at > start)
                words.push_back(text.substr(start, at - start));
            start = at + d.size;
        }
        at += d.size;
    }
    if (text.size() > start)
        words.push_back(text.substr(start));
    return words;
}

size_t characterCount(std::string_view text)
{
    Characters characters(text);
    size_t count = 0;
    for (size_t end = 0; characters.next(end);)
        ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, size_t count)
{
    Characters characters(text);
    size_t end = 0;
    for (size_t taken = 0; taken < count && characters.next(end);)
        ++taken;
    return text.substr(0, end);
}

namespace {

using CaseMapping = utf8proc_int32_t (*)(utf8proc_int32_t);

// Appends the text with every code point mapped one to one.
void appendMapped(std::string& out, std::string_view text, CaseMapping map)
{
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        append(out, static_cast<char32_t>(map(static_cast<utf8proc_int32_t>(d.c))));
        at += d.size;
    }
}

std::string withFirstMapped(std::string_view text, CaseMapping map)
{
    const std::string_view first = firstCharacters(text, 1);
    std::string out;
    out.reserve(text.size());
    appendMapped(out, first, map);
    out.append(text.substr(first.size()));
    return out;
}

} // namespace

std::string lowercaseFirst(std::string_view text)
{
    return withFirstMapped(text, utf8proc_tolower);
}

std::string uppercaseFirst(std::string_view text)
{
    return withFirstMapped(text, utf8proc_toupper);
}

std::string lowercase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendMapped(out, text, utf8proc_tolower);
    return out;
}

std::u32string scalarValues(std::string_view text)
{
    std::u32string values;
    values.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        values.push_back(d.c);
        at += d.size;
    }
    return values;
}

bool secondIsUppercase(std::string_view text)
{
    const size_t second = firstCharacters(text, 1).size();
    if (second >= text.size())
        return false;
    return utf8proc_isupper(static_cast<utf8proc_int32_t>(decodeAt(text, second).c));
}

std::string capitalized(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool wordStart = true;
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        const auto c = static_cast<utf8proc_int32_t>(d.c);
        if (isWhiteSpace(d.c)) {
            append(out, d.c);
            wordStart = true;
        } else {
            append(out, static_cast<char32_t>(wordStart ? utf8proc_totitle(c) : utf8proc_tolower(c)));
            wordStart = false;
        }
        at += d.size;
    }
    return out;
}

namespace {

bool isLetterOrNumber(char32_t c)
{
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string lettersAndNumbers(std::string_view text, std::u32string_view alsoKept)
{
    std::string out;
    Characters characters(text);
    for (size_t start = 0, end = 0; characters.next(end); start = end) {
        const char32_t first = decodeAt(text, start).c;
        if (isLetterOrNumber(first) || alsoKept.find(first) != std::u32string_view::npos)
            out.append(text.substr(start, end - start));
    }
    return out;
}

} // namespace qv::unicode
