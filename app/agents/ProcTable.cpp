#include "app/agents/ProcTable.h"

#include <algorithm>

namespace qv {

const Proc* findProc(const ProcTable& table, int32_t pid)
{
    const auto it = std::find_if(table.begin(), table.end(), [pid](const Proc& proc) { return proc.pid == pid; });
    return it == table.end() ? nullptr : &*it;
}

const Proc* findProc(const ProcTable& table, ProcessKey process)
{
    const Proc* proc = findProc(table, process.pid);
    return proc && proc->startTime == process.startTime ? proc : nullptr;
}

} // namespace qv
