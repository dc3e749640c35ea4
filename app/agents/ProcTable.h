#pragma once

#include "core/sys/ProcessFacts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// One row of the process table.
struct Proc {
    int32_t pid = 0;
    int32_t ppid = 0;
    std::string stat; // "T" when the process is stopped, otherwise "S"
    std::string args; // the arguments joined by blanks; empty when unreadable
    // With the pid, the start time (clock ticks since boot) names one process
    // and never a later one that was given the same id.
    uint64_t startTime = 0;
    uint32_t uid = 0; // the real user id

    bool operator==(const Proc&) const = default;
};

using ProcTable = std::vector<Proc>;

// One process, never a later one that was given the same id.
using ProcessKey = ProcessStamp;

[[nodiscard]] inline ProcessKey keyOf(const Proc& proc)
{
    return {proc.pid, proc.startTime};
}

// The first row with this id, or none.
[[nodiscard]] const Proc* findProc(const ProcTable& table, int32_t pid);
// The row of that very process; none when it has gone, also when its id went
// to another process since.
[[nodiscard]] const Proc* findProc(const ProcTable& table, ProcessKey process);

} // namespace qv
