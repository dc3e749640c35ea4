#pragma once

#include "core/model/AgentSession.h"
#include "core/readers/CodexWalk.h"

#include <map>
#include <optional>
#include <string>

namespace qv::codex {

// Thread names of the session index, by session id.
using Titles = std::map<std::string, std::string, std::less<>>;

// What one parse of a log yields. The status and the action fields are left
// to `judged`, so that a log that stopped changing still turns idle with the
// clock without being read again.
struct ParsedLog {
    AgentSession session; // every field but the status and the action fields
    double stamp = 0;     // the file's modification time when it was parsed
    bool finished = false; // the newest task event is a completion
    bool aborted = false;  // the newest task event is an interruption
    std::optional<Action> action;
};

// Reads the head and tail of one Codex log. Nothing when the file cannot be
// read or holds no message, action or prompt.
[[nodiscard]] std::optional<ParsedLog> parseLog(const std::string& path, double stamp, const Titles& titles,
                                                double startOfToday, simdjson::dom::parser& parser);

// The session as it stands at `now`: finished, idle since its turn was
// interrupted or its file stopped changing, or working on its action.
[[nodiscard]] AgentSession judged(const ParsedLog& log, double now);

// The session id a log's file name carries: the last five "-"-separated pieces
// of the name without its extension (the whole name when it has fewer).
[[nodiscard]] std::string sessionIdFromFileName(std::string_view fileName);

} // namespace qv::codex
