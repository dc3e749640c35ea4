#pragma once

#include <string>

namespace qv {

// The folder holding the hook programs of this copy of the application:
// <prefix>/libexec/quorvalent/ beside the <prefix>/bin/ folder of an installed
// executable, the build's hook folder for a program of the build tree.
[[nodiscard]] std::string programsFolder();

} // namespace qv
