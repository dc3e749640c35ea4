#pragma once

#include "core/model/AgentSession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Scripted sessions for the demo feeds, so that the scene can be seen alive
// with no agent running.
namespace qv::DemoScript {

// An approval question a scripted agent asks from time to time.
struct Ask {
    std::string verb;
    std::string object;
    std::string attention;
    bool always = false; // else only in the last ten units of every minute of the demo clock
};

// One tool step: what the agent does, to what, and the symbol for it.
struct Beat {
    std::string verb;
    std::string object;
    std::string symbol;
};

// One scripted agent.
struct Script {
    std::string id;
    std::string agent;
    std::string project;
    std::string title;
    std::vector<std::vector<std::string>> replies; // groups of prose lines, revealed a group at a time
    std::vector<Beat> beats;
    std::vector<std::string> todos;                // worked through in order
    double startedAgo = 0;
    double turnAgo = 0;
    AgentStatus status = AgentStatus::working;
    std::optional<Ask> ask;
};

struct Pack {
    std::string name;
    std::vector<Script> scripts; // in display order before sorting
    bool away = false;           // selecting the pack opens an away period three hours back
};

// The one pack, "Mixed": four agents at work, one of which asks for approval.
[[nodiscard]] const Pack& mixed();

// The pack for an index; there is one, so every index selects it.
[[nodiscard]] const Pack& pack(int64_t index);

// The scripted sessions at the demo clock, one per script in script order;
// `now` anchors their times. The clock is truncated toward zero.
[[nodiscard]] std::vector<AgentSession> sessions(double clock, int64_t pack, double now);
[[nodiscard]] std::vector<AgentSession> sessions(const Pack& pack, double clock, double now);

// The synthetic usage a demo session shows when it has none: no tokens, and a
// context size fixed by a 16-bit hash of its id, so it is the same every tick.
[[nodiscard]] TokenUsage usage(std::string_view id);

// The demo day's usage that demo feeds show as today's.
[[nodiscard]] const TokenUsage& todayUsage();

} // namespace qv::DemoScript
