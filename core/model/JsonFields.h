#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::json {

using Json = nlohmann::json;

// Typed look-ups of one key of a JSON object. A missing key, a null and a value
// of another type all give nothing; the callers decide what that means.
[[nodiscard]] const Json* member(const Json& object, std::string_view key);
[[nodiscard]] std::optional<std::string> stringAt(const Json& object, std::string_view key);
[[nodiscard]] std::optional<double> numberAt(const Json& object, std::string_view key);
[[nodiscard]] std::optional<int64_t> integerAt(const Json& object, std::string_view key);
[[nodiscard]] std::optional<bool> boolAt(const Json& object, std::string_view key);

// A JSON integer, or a number with no fractional part that fits 64 bits.
[[nodiscard]] std::optional<int64_t> asInteger(const Json& value);

// Compact text of a document. Paths and ids on Linux are bytes that need not
// be UTF-8; such bytes are written as U+FFFD so that one odd name never costs
// the whole document.
[[nodiscard]] std::string compact(const Json& document);

// Arrays and objects nest at most this deep in any document we accept. No
// real event, state or record comes near it, and the copies and the
// serialisation that follow a parse recurse once per level: a deeper value
// would overflow the stack there.
inline constexpr size_t maxNestingDepth = 512;

// Parses without throwing; nothing when the bytes are not JSON or nest deeper
// than maxNestingDepth, which is checked before any value is built.
[[nodiscard]] std::optional<Json> parse(std::string_view bytes);

} // namespace qv::json
