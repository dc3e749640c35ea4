#pragma once

#include "core/model/JsonFields.h"

#include <string>
#include <string_view>

namespace qv::json {

// The text of a JSON object with some of its top-level members set anew and
// every other byte as it stands. A parse and a dump would write the rest as
// other text: 1e3 as 1000.0, 123456789012345678901234567890 as
// 1.2345678901234568e+29, the keys sorted, a key given twice once; a file that
// people edit keeps all of that.
//
// A member set anew takes the place of the value of every member of its name;
// one the object lacks is added at its end in the object's own layout (a
// member a line with the first member's indentation, or all on one line).
// `object` must be one whole JSON object, as a parse that succeeded found it;
// throws std::invalid_argument otherwise.
[[nodiscard]] std::string withMembersSet(std::string_view object, const Json& members);

} // namespace qv::json
