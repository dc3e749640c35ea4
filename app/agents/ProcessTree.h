#pragma once

#include "app/agents/ProcTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace qv {

// The process and all its descendants, breadth first, the process itself
// first even when the table no longer has it. Never holds this program's own
// id nor any id below 2.
[[nodiscard]] std::vector<int32_t> processTree(int32_t pid, const ProcTable& table);
// The same without the processes below the root that `leaveOut` picks, and
// without their descendants.
[[nodiscard]] std::vector<int32_t> processTree(int32_t pid, const ProcTable& table,
                                               const std::function<bool(const Proc&)>& leaveOut);

// The processes and all their descendants, whatever their ids.
[[nodiscard]] std::set<int32_t> treesOf(const std::vector<int32_t>& roots, const ProcTable& table);

// Whether the first row with this id is stopped; false when there is none.
[[nodiscard]] bool isStopped(int32_t pid, const ProcTable& table);

// Whether some process of the tree runs a shell command of Claude Code (its
// command line names a shell snapshot): the command the session waits on has
// been approved and is running. With a time (seconds since 1970), only a
// command started since then counts: one left running in the background by
// an earlier call is not the command the session waits on.
[[nodiscard]] bool isRunningShell(int32_t pid, const ProcTable& table, std::optional<double> startedSince = {});

} // namespace qv
