#include "app/linux/KeyFile.h"

namespace qv {

namespace {

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// KDE escapes a value's backslashes, its control characters and the spaces
// at its ends.
std::string unescaped(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x':
            if (i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 && hexDigit(value[i + 2]) >= 0) {
                out += static_cast<char>(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        default: out += next; break; // "\\", "\;", "\," and the unknown
        }
    }
    return out;
}

// "[A][B][$i]" as {"A", "B"}; nothing when the line is no group header.
std::optional<KeyFile::Group> groupOf(std::string_view line)
{
    KeyFile::Group group;
    while (!line.empty()) {
        if (line.front() != '[')
            return std::nullopt;
        const size_t close = line.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view part = line.substr(1, close - 1);
        if (!part.starts_with('$'))
            group.push_back(unescaped(part));
        line = trimmed(line.substr(close + 1));
    }
    if (group.empty())
        return std::nullopt;
    return group;
}

// The key without its flags; nothing for a localised key.
std::optional<std::string_view> plainKey(std::string_view key)
{
    const size_t open = key.find('[');
    if (open == std::string_view::npos)
        return key;
    if (key.substr(open).starts_with("[$"))
        return trimmed(key.substr(0, open));
    return std::nullopt;
}

} // namespace

KeyFile KeyFile::parse(std::string_view text)
{
    KeyFile config;
    Entries* entries = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.starts_with('#'))
            continue;
        if (line.starts_with('[')) {
            const std::optional<Group> group = groupOf(line);
            entries = group ? &config.m_groups[*group] : nullptr;
            continue;
        }
        const size_t equals = line.find('=');
        if (!entries || equals == std::string_view::npos)
            continue;
        if (const auto key = plainKey(trimmed(line.substr(0, equals))))
            (*entries)[std::string(*key)] = unescaped(trimmed(line.substr(equals + 1)));
    }
    return config;
}

std::optional<std::string> KeyFile::value(const Group& group, std::string_view key) const
{
    const auto found = m_groups.find(group);
    if (found == m_groups.end())
        return std::nullopt;
    const auto entry = found->second.find(key);
    if (entry == found->second.end())
        return std::nullopt;
    return entry->second;
}

} // namespace qv
