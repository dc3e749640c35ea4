#include "app/agents/ProgramsFolder.h"

#include "core/sys/Files.h"

namespace qv {

std::string programsFolder(const std::string& executable, const std::string& buildFolder)
{
    const size_t slash = executable.rfind('/');
    if (slash != std::string::npos) {
        const std::string installed = executable.substr(0, slash + 1) + "../libexec/quorvalent/";
        if (pathExists(installed + "quorvalent-hook"))
            return installed;
    }
    return buildFolder;
}

std::string programsFolder()
{
    return programsFolder(readLink("/proc/self/exe").value_or(""), QV_BUILD_PROGRAMS_FOLDER);
}

} // namespace qv
