#pragma once

#include "core/model/JsonFields.h"
#include "core/store/StateFile.h"
#include "core/sys/ProcessFacts.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Keep-awake follows the agents whose sessions work or wait: a long command
// sends no hook event, and only the agent's own end says that the session
// will send none again. Each session record names the agent process that ran
// its newest hook (agentProcessKey).

// The user's interruption of a turn (Esc) runs no hook either, so a record
// may go on saying that its session works or waits while its agent sits at
// its prompt. Each record also names the session's transcript, where Claude
// Code notes the interruption.
inline constexpr std::string_view transcriptPathKey = "transcriptPath";

// Whether a session record works or waits, and so wants the machine awake.
[[nodiscard]] bool worksOrWaits(const json::Json& record);

// Names the agent on the session's record, or forgets the one named there
// when this run could not tell its agent; names the transcript when the
// event gives one. No record, no change.
void noteAgent(json::Json& sessions, const std::string& sessionId, const std::optional<ProcessStamp>& agent,
               const std::optional<std::string>& transcriptPath);

// The agents of the sessions that work or wait, as far as they still run;
// in order, each once.
[[nodiscard]] std::vector<ProcessStamp> agentsToFollow(const json::Json& sessions,
                                                       const std::function<bool(const ProcessStamp&)>& running);

// When the user interrupted the turn of a transcript, as it records it.
using InterruptionLookup = std::function<std::optional<double>(const std::string& transcriptPath)>;

// Whether the user interrupted the record's turn after its newest hook event
// (or in the same instant, as the feed reads it): then it no longer works or
// waits, whatever it says.
[[nodiscard]] bool interruptedSinceLastEvent(const json::Json& record, const InterruptionLookup& interruptedAt);

// Whether a helper runs on for these running agents it follows, as the
// sessions stand now: it lets go of an agent once every session that names
// it and works or waits was interrupted since its newest event. An agent
// that no such session names is kept; the hook replaces a helper that
// follows other agents than it wants. Transcripts are read only as needed.
[[nodiscard]] bool anyAgentStillWanted(const std::vector<ProcessStamp>& running, const json::Json& sessions,
                                       const InterruptionLookup& interruptedAt);

// The stamps that still run, in order, each once.
[[nodiscard]] std::vector<ProcessStamp> stillRunning(std::vector<ProcessStamp> stamps,
                                                     const std::function<bool(const ProcessStamp&)>& running);

} // namespace qv
