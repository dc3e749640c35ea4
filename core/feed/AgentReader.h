#pragma once

#include "core/model/AgentSession.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qv {

// A source of sessions: Claude Code transcripts, Codex logs, the OpenCode
// database. Owned by the feed and called only from its tick.
class AgentReader {
public:
    virtual ~AgentReader() = default;

    // The agent's name as the feed's log lines give it ("Claude").
    [[nodiscard]] virtual std::string_view name() const = 0;

    // Reads the sources now and returns every session they report. Never
    // throws: a problem yields fewer sessions.
    [[nodiscard]] virtual std::vector<AgentSession> scan() = 0;

    // Re-derives the sessions from what the last scan cached, without reading
    // files or databases (so statuses age with the clock). Nothing means the
    // reader has nothing cheaper than a scan.
    [[nodiscard]] virtual std::optional<std::vector<AgentSession>> current() = 0;
};

} // namespace qv
