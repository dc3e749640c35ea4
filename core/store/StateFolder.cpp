#include "core/store/StateFolder.h"

#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"

namespace qv::Background {

std::string dir(const std::string& home)
{
    return joinPath(home, ".quorvalent");
}

std::string file(const std::string& home, const std::string& name)
{
    return joinPath(dir(home), name);
}

void makeDir(const std::string& home)
{
    makeFolders(dir(home), 0700);
}

} // namespace qv::Background
