#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::json {

// A JSON number read into a double and written back may come out as another
// value: 123456789012345678901234567890 is written 1.2345678901234568e+29.
// A file of another program must not change that way.

// Whether two JSON number texts denote the same decimal value, however
// written: "1e2" and "100.0" do, "0.1" and "0.10000000000000001" do not.
// Any text that is no JSON number ("null") equals nothing.
[[nodiscard]] bool sameDecimalValue(std::string_view a, std::string_view b);

// The first number of the JSON text, as it stands there, that a parse and a
// dump of the document would change; nothing when every number is kept, and
// for text that is no JSON (the parse will say so).
[[nodiscard]] std::optional<std::string> firstInexactNumber(std::string_view text);

} // namespace qv::json
