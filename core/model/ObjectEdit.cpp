#include "core/model/ObjectEdit.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace qv::json {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr int indentWidth = 2;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct MemberSpan {
    std::string key;
    size_t keyBegin = 0;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

// Where the members of a whole JSON object's text lie.
struct ObjectLayout {
    size_t open = 0;  // the "{"
    size_t close = 0; // the "}"
    std::vector<MemberSpan> members;
};

// Walks text that a parser has already accepted, so it only tells where each
// value ends; anything it does not expect means the text was no whole object.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    ObjectLayout object()
    {
        if (m_text.starts_with(byteOrderMark))
            m_at = byteOrderMark.size();
        ObjectLayout layout;
        skipBlank();
        layout.open = expect('{');
        skipBlank();
        while (peek() != '}') {
            layout.members.push_back(member());
            skipBlank();
            if (peek() == ',') {
                ++m_at;
                skipBlank();
            }
        }
        layout.close = m_at;
        return layout;
    }

private:
    MemberSpan member()
    {
        MemberSpan span;
        span.keyBegin = m_at;
        skipString();
        span.key = Json::parse(m_text.substr(span.keyBegin, m_at - span.keyBegin)).get<std::string>();
        skipBlank();
        expect(':');
        skipBlank();
        span.valueBegin = m_at;
        skipValue();
        span.valueEnd = m_at;
        return span;
    }

    void skipValue()
    {
        if (peek() == '"')
            return skipString();
        if (peek() != '{' && peek() != '[') {
            while (m_at < m_text.size() && !isBlank(m_text[m_at]) && m_text[m_at] != ',' && m_text[m_at] != '}' &&
                   m_text[m_at] != ']')
                ++m_at;
            return;
        }
        int depth = 0;
        do {
            const char c = peek();
            if (c == '"') {
                skipString();
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            ++m_at;
        } while (depth > 0);
    }

    void skipString()
    {
        expect('"');
        while (peek() != '"')
            m_at += peek() == '\\' ? 2 : 1;
        ++m_at;
    }

    void skipBlank()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }

    char peek() const
    {
        if (m_at >= m_text.size())
            throw std::invalid_argument("not a whole JSON object");
        return m_text[m_at];
    }

    size_t expect(char c)
    {
        if (peek() != c)
            throw std::invalid_argument("not a whole JSON object");
        return m_at++;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// How the object lays out its members: one a line, indented as its first
// member is, or all on one line.
struct Style {
    bool lines = true;
    std::string indent = std::string(indentWidth, ' ');
};

Style styleOf(std::string_view text, const ObjectLayout& layout)
{
    if (layout.members.empty())
        return {};
    const size_t first = layout.members.front().keyBegin;
    const size_t lineStart = text.rfind('\n', first);
    if (lineStart == std::string_view::npos || lineStart < layout.open)
        return {.lines = false, .indent = {}};
    return {.lines = true, .indent = std::string(text.substr(lineStart + 1, first - lineStart - 1))};
}

std::string valueText(const Json& value, const Style& style)
{
    if (!style.lines)
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string dumped = value.dump(indentWidth, ' ', false, Json::error_handler_t::replace);
    std::string text;
    for (const char c : dumped) {
        text += c;
        if (c == '\n')
            text += style.indent;
    }
    return text;
}

std::string memberText(const std::string& key, const Json& value, const Style& style)
{
    return Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " + valueText(value, style);
}

// The members the object lacks, after its last one or inside its braces.
std::string added(const std::vector<std::string>& texts, const Style& style, bool empty)
{
    if (texts.empty())
        return {};
    const std::string separator = style.lines ? ",\n" + style.indent : ", ";
    std::string text = empty ? (style.lines ? "\n" + style.indent : "") : separator;
    for (size_t i = 0; i < texts.size(); ++i)
        text += (i == 0 ? "" : separator) + texts[i];
    return empty && style.lines ? text + "\n" : text;
}

} // namespace

std::string withMembersSet(std::string_view object, const Json& members)
{
    const ObjectLayout layout = Scanner(object).object();
    const Style style = styleOf(object, layout);
    std::string text;
    std::set<std::string> present;
    size_t copied = 0;
    for (const MemberSpan& span : layout.members) {
        present.insert(span.key);
        const auto found = members.find(span.key);
        if (found == members.end())
            continue;
        text.append(object.substr(copied, span.valueBegin - copied)).append(valueText(*found, style));
        copied = span.valueEnd;
    }
    std::vector<std::string> missing;
    for (const auto& [key, value] : members.items())
        if (!present.contains(key))
            missing.push_back(memberText(key, value, style));
    const size_t end = layout.members.empty() ? layout.open + 1 : layout.members.back().valueEnd;
    const size_t resume = layout.members.empty() ? layout.close : end;
    text.append(object.substr(copied, end - copied));
    text += added(missing, style, layout.members.empty());
    return text.append(object.substr(resume));
}

} // namespace qv::json
