#include "core/readers/JsonLines.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

PaddedBytes::PaddedBytes(std::string_view bytes) : m_bytes(bytes), m_size(bytes.size()) {}

std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
        if (end > start)
            lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

JsonLines JsonLines::of(std::string_view text)
{
    JsonLines result{PaddedBytes(text), {}};
    result.lines = splitLines(result.bytes.view());
    return result;
}

bool containsBytes(std::string_view haystack, std::string_view needle)
{
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

std::optional<simdjson::dom::element> parseObjectLine(simdjson::dom::parser& parser, std::string_view line)
{
    simdjson::dom::element element;
    if (parser.parse(line.data(), line.size(), false).get(element) != simdjson::SUCCESS || !element.is_object())
        return std::nullopt;
    return element;
}

namespace jsonv {

std::optional<Element> member(Element object, std::string_view key)
{
    Element value;
    if (!object.is_object() || object[key].get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    return value;
}

bool hasKey(Element object, std::string_view key)
{
    return object.is_object() && object[key].error() == simdjson::SUCCESS;
}

std::optional<std::string_view> textAt(Element object, std::string_view key)
{
    const auto value = member(object, key);
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

std::optional<Element> objectAt(Element object, std::string_view key)
{
    const auto value = member(object, key);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

std::optional<simdjson::dom::array> arrayAt(Element object, std::string_view key)
{
    const auto value = member(object, key);
    simdjson::dom::array array;
    if (!value || value->get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    return array;
}

std::optional<simdjson::dom::array> objectsAt(Element object, std::string_view key)
{
    const auto array = arrayAt(object, key);
    if (!array)
        return std::nullopt;
    for (const Element element : *array) {
        if (!element.is_object())
            return std::nullopt;
    }
    return array;
}

std::optional<int64_t> truncatedInteger(Element value)
{
    int64_t whole = 0;
    if (value.get_int64().get(whole) == simdjson::SUCCESS)
        return whole;
    uint64_t large = 0;
    if (value.get_uint64().get(large) == simdjson::SUCCESS)
        return std::numeric_limits<int64_t>::max();
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS || std::isnan(number))
        return std::nullopt;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (number >= limit)
        return std::numeric_limits<int64_t>::max();
    if (number < -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(number));
}

} // namespace jsonv

} // namespace qv
