#pragma once

#include "core/sys/ProcessFacts.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// A shell that runs a command string (`sh -c '…'`), as an agent runs its
// hook commands: it lives only as long as the command it runs.
[[nodiscard]] bool isCommandShell(const std::string& name, const std::vector<std::string>& arguments);

// What the walk up from the hook reads of each process.
struct ProcessLookup {
    std::function<std::optional<ProcStat>(int32_t)> stat;
    std::function<std::optional<std::vector<std::string>>(int32_t)> arguments;
};

// The agent that ran the hook: from `parent` up, the first process that is
// not a command shell; nothing when the walk meets the system's first
// process, a process it cannot read, or goes on for too long.
[[nodiscard]] std::optional<ProcessStamp> hookAgent(int32_t parent, const ProcessLookup& lookup);

// The same, for this process's parent, from /proc.
[[nodiscard]] std::optional<ProcessStamp> agentOfThisHook();

} // namespace qv
