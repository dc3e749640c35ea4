#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Bytes read from a file into memory that simdjson may read past the end of,
// so that every line inside can be parsed in place without a copy.
class PaddedBytes {
public:
    PaddedBytes() = default;
    explicit PaddedBytes(size_t capacity) : m_bytes(capacity) {}
    explicit PaddedBytes(std::string_view bytes);

    [[nodiscard]] char* data() { return m_bytes.data(); }
    [[nodiscard]] size_t capacity() const { return m_bytes.size(); }
    // How much of the capacity holds data.
    void setSize(size_t size) { m_size = size; }
    [[nodiscard]] std::string_view view() const { return {m_bytes.data(), m_size}; }

private:
    simdjson::padded_string m_bytes;
    size_t m_size = 0;
};

// The lines between line feeds, empty ones dropped.
[[nodiscard]] std::vector<std::string_view> splitLines(std::string_view bytes);

// The lines of a block of bytes, each a view into the padded copy they came
// from, so that each can be parsed as it stands.
struct JsonLines {
    PaddedBytes bytes;
    std::vector<std::string_view> lines;

    // Copies `text` and splits it at line feeds.
    [[nodiscard]] static JsonLines of(std::string_view text);
};

// A byte search, the cheap test that runs before any JSON parsing.
[[nodiscard]] bool containsBytes(std::string_view haystack, std::string_view needle);

// Parses one JSON line that lies inside a PaddedBytes. The element lives until
// the next parse with the same parser.
[[nodiscard]] std::optional<simdjson::dom::element> parseObjectLine(simdjson::dom::parser& parser,
                                                                   std::string_view line);

// Typed look-ups of one key of a JSON object; a missing key, a null, a value of
// another type or a value that is not an object all give nothing.
namespace jsonv {

using Element = simdjson::dom::element;

[[nodiscard]] std::optional<Element> member(Element object, std::string_view key);
// Whether the object holds the key at all, a null value included.
[[nodiscard]] bool hasKey(Element object, std::string_view key);
[[nodiscard]] std::optional<std::string_view> textAt(Element object, std::string_view key);
[[nodiscard]] std::optional<Element> objectAt(Element object, std::string_view key);
[[nodiscard]] std::optional<simdjson::dom::array> arrayAt(Element object, std::string_view key);
// An array whose elements are all objects (an empty one included).
[[nodiscard]] std::optional<simdjson::dom::array> objectsAt(Element object, std::string_view key);
// A number with its fractional part cut off, held to 64 bits; nothing for
// anything that is not a number.
[[nodiscard]] std::optional<int64_t> truncatedInteger(Element value);

} // namespace jsonv

} // namespace qv
