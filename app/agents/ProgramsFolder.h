#pragma once

#include <string>

namespace qv {

// The folder holding the hook programs of this copy of the application:
// <prefix>/libexec/quorvalent/ beside the <prefix>/bin/ folder of an installed
// executable when it holds the hook, else the build's hook folder.
[[nodiscard]] std::string programsFolder(const std::string& executable, const std::string& buildFolder);

// The same for the running program.
[[nodiscard]] std::string programsFolder();

} // namespace qv
