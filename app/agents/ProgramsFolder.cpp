#include "app/agents/ProgramsFolder.h"

#include "core/sys/OwnPrograms.h"

namespace qv {

std::string programsFolder()
{
    return ownProgramsFolder(QV_BUILD_PROGRAMS_FOLDER);
}

} // namespace qv
