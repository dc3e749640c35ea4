#pragma once

#include "core/model/JsonFields.h"
#include "core/sys/ProcessFacts.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Keep-awake follows the agents whose sessions work or wait: a long command
// sends no hook event, and only the agent's own end says that the session
// will send none again. Each session record names the agent process that ran
// its newest hook, as [pid, start time in clock ticks since boot].
inline constexpr std::string_view agentProcessKey = "agentProcess";

// Whether a session record works or waits, and so wants the machine awake.
[[nodiscard]] bool worksOrWaits(const json::Json& record);

// Names the agent on the session's record, or forgets the one named there
// when this run could not tell its agent. No record, no change.
void noteAgent(json::Json& sessions, const std::string& sessionId, const std::optional<ProcessStamp>& agent);

[[nodiscard]] std::optional<ProcessStamp> agentOf(const json::Json& record);

// The agents of the sessions that work or wait, as far as they still run;
// in order, each once.
[[nodiscard]] std::vector<ProcessStamp> agentsToFollow(const json::Json& sessions,
                                                       const std::function<bool(const ProcessStamp&)>& running);

// The stamps that still run, in order, each once.
[[nodiscard]] std::vector<ProcessStamp> stillRunning(std::vector<ProcessStamp> stamps,
                                                     const std::function<bool(const ProcessStamp&)>& running);

} // namespace qv
