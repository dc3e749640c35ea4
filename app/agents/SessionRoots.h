#pragma once

#include "app/agents/ProcTable.h"
#include "core/model/AgentSession.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

// The root process each session was last tied to, remembered across scans as
// that very process (its id and start time). A session whose root the scans
// found and then saw end is dead: a killed agent leaves its records as they
// were, waiting or working, and its working directory would otherwise hand
// the next agent started there to it. It stays dead until a process carries
// its id again, or until it is updated after its end was seen (the agent took
// it up again in a process of its own).
class SessionRoots {
public:
    // Notes the roots that have left the table and forgets the sessions that
    // left the list; gives the sessions the working-directory rule may tie,
    // which are all but the dead ones. Without a time, a dead session comes
    // back only with a process of its own id.
    [[nodiscard]] std::vector<AgentSession> tieable(const std::vector<AgentSession>& sessions, const ProcTable& table,
                                                    std::optional<double> now);
    // Takes the roots the scan tied, session id → process id, as the sessions' own.
    void remember(const std::map<std::string, int32_t>& tied, const ProcTable& table);

    [[nodiscard]] std::set<std::string> dead() const;

private:
    void forgetAllBut(const std::vector<AgentSession>& sessions);

    std::map<std::string, ProcessKey> m_roots;
    // When each dead session's root was seen to have gone.
    std::map<std::string, double> m_deadSince;
};

} // namespace qv
