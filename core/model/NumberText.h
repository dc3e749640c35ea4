#pragma once

#include <string>

namespace qv {

// The shortest decimal that reads back as the same double, never in exponent
// form, with ".0" after a whole number; -0.0 is written as 0.0 so that equal
// values give equal texts.
[[nodiscard]] std::string shortestDecimal(double value);

} // namespace qv
