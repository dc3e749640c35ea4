#pragma once

#include "app/agents/ProcTable.h"
#include "core/model/AgentSession.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

using WorkingDirectoryOf = std::function<std::optional<std::string>(int32_t pid)>;

// Ties sessions to the root processes of their agents: by the session id on
// the command line, else by agent and working directory when exactly one
// unidentified agent process runs there, none of the `claimed` ones (known to
// be another session's). Gives session id → process id; ids from command
// lines are entered whether or not a given session has them. Working
// directories are asked only of agent processes without a session id.
[[nodiscard]] std::map<std::string, int32_t> matchSessions(const std::vector<AgentSession>& sessions,
                                                           const ProcTable& table,
                                                           const WorkingDirectoryOf& workingDirectory,
                                                           const std::set<ProcessKey>& claimed = {});

} // namespace qv
