#pragma once

#include "core/model/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv::json {

// What can be read of a JSON object that a person may have mistyped: every
// member whose value was complete before the text went wrong. A trailing
// comma or a stray character near the end then costs nothing.
struct SalvagedObject {
    Json members = Json::object();
    // Why the text is no whole JSON object; nothing when it is one.
    std::optional<std::string> error;
};

// Never throws for bad text. Arrays and objects nesting deeper than
// maxNestingDepth end the reading there, as a syntax error would.
[[nodiscard]] SalvagedObject salvageObject(std::string_view bytes);

} // namespace qv::json
