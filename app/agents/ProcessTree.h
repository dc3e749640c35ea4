#pragma once

#include "app/agents/ProcTable.h"

#include <cstdint>
#include <vector>

namespace qv {

// The process and all its descendants, breadth first, the process itself
// first even when the table no longer has it. Never holds this program's own
// id nor any id below 2.
[[nodiscard]] std::vector<int32_t> processTree(int32_t pid, const ProcTable& table);

// Whether the first row with this id is stopped; false when there is none.
[[nodiscard]] bool isStopped(int32_t pid, const ProcTable& table);

// Whether some process of the tree runs a shell command of Claude Code (its
// command line names a shell snapshot): the command the session waits on has
// been approved and is running.
[[nodiscard]] bool isRunningShell(int32_t pid, const ProcTable& table);

} // namespace qv
