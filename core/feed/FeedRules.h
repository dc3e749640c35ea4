#pragma once

#include "core/model/AgentSession.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

// What the application knows about the agents' processes, from its own
// process scan or from the control file.
struct ProcessKnowledge {
    const std::set<std::string>& paused;
    const std::map<std::string, std::string>& asking;
    const std::optional<std::set<std::string>>& alive; // absent: not known
    const std::set<std::string>& running;
    // Sessions whose agent process the scan had found and saw end: whatever
    // their records last said, nobody works or waits in them any more.
    const std::set<std::string>& dead;
};

// The user's pauses, pending approvals and long-running commands, applied to
// one session of the tick's list.
[[nodiscard]] AgentSession withOverrides(AgentSession session, const ProcessKnowledge& known);

// Waiting first, then working and paused, then done, then idle; by start time
// within each; stable.
void sortForDisplay(std::vector<AgentSession>& list);

// A session the state file and a reader both report: the reader's record,
// with the hook's status and attention where the hook knows better.
[[nodiscard]] AgentSession withHookOverlay(AgentSession reader, const AgentSession& hook);

// A session no source reports any more but the previous tick showed.
[[nodiscard]] AgentSession retainedForm(AgentSession session, const ProcessKnowledge& known);

// The session as it reads once the scan saw its agent end: nobody works or
// waits in it any more; any other session as it is.
[[nodiscard]] AgentSession withAgentEnd(AgentSession session, const ProcessKnowledge& known);

// The session as it survives at `now` (possibly turned idle), or nothing when
// it has expired. `reported` says whether a source reported it this tick.
[[nodiscard]] std::optional<AgentSession> afterExpiry(AgentSession session, double now, const ProcessKnowledge& known,
                                                      bool reported);

struct ScanSchedule {
    bool readersDirty = true;
    bool hasWatcher = false;
    double sinceLastScan = 0;
    double sinceLastFileEvent = 0;
    bool someSessionWorking = false;
};

// Whether the readers' full scan is due; otherwise they give their cheap update.
[[nodiscard]] bool scanIsDue(const ScanSchedule& schedule);

} // namespace qv
