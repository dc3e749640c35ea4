#include "app/support/Version.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace qv {

namespace {

constexpr uint32_t largestPart = 999'999'999;

std::optional<uint32_t> parsePart(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > largestPart)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Version> Version::parse(std::string_view text)
{
    if (text.starts_with('v'))
        text.remove_prefix(1);
    std::vector<uint32_t> parts;
    while (true) {
        const size_t dot = text.find('.');
        const auto part = parsePart(text.substr(0, dot));
        if (!part || parts.size() == maxParts)
            return std::nullopt;
        parts.push_back(*part);
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return Version(std::move(parts));
}

std::string Version::text() const
{
    return fmt::format("{}", fmt::join(m_parts, "."));
}

std::strong_ordering operator<=>(const Version& a, const Version& b)
{
    const size_t count = std::max(a.m_parts.size(), b.m_parts.size());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t left = i < a.m_parts.size() ? a.m_parts[i] : 0;
        const uint32_t right = i < b.m_parts.size() ? b.m_parts[i] : 0;
        if (left != right)
            return left <=> right;
    }
    return std::strong_ordering::equal;
}

} // namespace qv
