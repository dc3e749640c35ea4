#include "core/sys/OwnPrograms.h"

#include "core/sys/Files.h"

#include <climits>
#include <cstdlib>

namespace qv {

namespace {

constexpr const char* installedFolder = "libexec/quorvalent/";

// The build tree as the kernel names this program's own path, links resolved;
// as it was written when it is gone.
std::string resolved(const std::string& folder)
{
    char buffer[PATH_MAX];
    return ::realpath(folder.c_str(), buffer) ? std::string(buffer) : folder;
}

} // namespace

std::string ownProgramsFolder(const std::string& executable, const std::string& buildTree,
                              const std::string& buildFolder)
{
    if (!executable.starts_with('/'))
        return {};
    if (isBeneath(executable, buildTree))
        return buildFolder;
    return joinPath(parentFolder(parentFolder(executable)), installedFolder);
}

std::string ownProgramsFolder(const std::string& buildFolder)
{
    // The kernel's name of the program, which no link or working folder changes.
    return ownProgramsFolder(readLink("/proc/self/exe").value_or(""), resolved(QV_BUILD_TREE), buildFolder);
}

} // namespace qv
