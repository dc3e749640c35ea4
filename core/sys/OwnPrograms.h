#pragma once

#include <string>

namespace qv {

// The folder, ending in a slash, that holds the helper programs of this copy
// of the application. An installed copy keeps them in
// <prefix>/libexec/quorvalent/ beside the <prefix>/bin/ of its executable and
// runs no other, whether they are there or not: a folder of the build it was
// made from may since be anyone's. A program of the build tree itself
// (`executable` below `buildTree`) takes the build's `buildFolder`. Empty when
// the executable is unknown.
[[nodiscard]] std::string ownProgramsFolder(const std::string& executable, const std::string& buildTree,
                                            const std::string& buildFolder);

// The same for the running program, the build tree being the one it was built in.
[[nodiscard]] std::string ownProgramsFolder(const std::string& buildFolder);

} // namespace qv
