#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::json {

// A JSON number read and written back may come out as other text:
// 100000000000000000000 is written 1e+20, 2.50 is written 2.5, -0 is written 0.
// A file of another program must not change that way, whatever its reader
// makes of the new text.

// The first number of the JSON text, as it stands there, that a parse and a
// dump of the document would write as other text; nothing when every number
// is written back as it stands, and for text that is no JSON (the parse will
// say so).
[[nodiscard]] std::optional<std::string> firstInexactNumber(std::string_view text);

} // namespace qv::json
