#pragma once

#include "app/agents/ProcTable.h"
#include "core/model/AgentSession.h"
#include "core/store/StateFile.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv {

// Claude Code sessions whose hook records name their agent process: the hook
// ran in that very process, so it is the session's while it runs as an agent,
// and the session is over once it has ended, with no need of a working
// directory or of an earlier scan that saw it.
struct RecordedAgents {
    // Session id → its named process, for those running as an agent now. A
    // process that several sessions' records name (the agent moved on to
    // another session) is the one updated last.
    std::map<std::string, int32_t> tied;
    // Sessions whose named process has ended, or whose id another process has now.
    std::set<std::string> ended;
    // Every session that names its process: the working-directory rule takes
    // none of them.
    std::set<std::string> recorded;
    // Every process a record names, whether its session is listed or not: the
    // working-directory rule gives none of them to another session.
    std::set<ProcessKey> named;
};

[[nodiscard]] RecordedAgents recordedAgents(const std::vector<AgentSession>& sessions, const HookAgents& agents,
                                            const ProcTable& table);

// Ties the recorded sessions to their processes in `ties` (session id →
// process id of the same table), and unties any other session from those
// processes: one whose id the process carries on its command line, say,
// though the agent has moved on to another session since.
void tieRecorded(std::map<std::string, int32_t>& ties, const RecordedAgents& recorded);

} // namespace qv
