#pragma once

#include "core/model/AgentSession.h"
#include "core/model/JsonFields.h"
#include "core/sys/ProcessFacts.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Each record names the Claude Code process that ran its session's newest
// hook, as [pid, start time in clock ticks since boot].
inline constexpr std::string_view agentProcessKey = "agentProcess";

// Session id → the agent process its record names.
using HookAgents = std::map<std::string, ProcessStamp>;

// The hook program's state.json as the application reads it.
struct AgentStateFile {
    std::vector<AgentSession> sessions;   // in no particular order
    std::map<std::string, double> ended;  // ids that must no longer be shown
    HookAgents agents;                    // of the records that name one
};

// Nothing when the document as a whole cannot be decoded: not an object, a
// "sessions" value that is not an object or has no string "id", or an "ended"
// map with a value that is not a number. Everything inside a record is read
// leniently; `now` stands in for a missing start time.
[[nodiscard]] std::optional<AgentStateFile> decodeStateFile(std::string_view bytes, double now);

// One record of "sessions"; nothing only when "id" is unusable.
[[nodiscard]] std::optional<AgentSession> decodeHookSession(const json::Json& record, double now);

// The agent process a record names; nothing when it names none, or none that
// could be a process.
[[nodiscard]] std::optional<ProcessStamp> agentProcessOf(const json::Json& record);

} // namespace qv
