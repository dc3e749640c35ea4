#pragma once

#include "core/model/AgentSession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::DemoScript {

// The synthetic usage a demo session shows when it has none: no tokens, and a
// context size fixed by a 16-bit hash of its id, so it is the same every tick.
[[nodiscard]] TokenUsage usage(std::string_view id);

// The scripted sessions at the demo clock; `now` anchors their times.
[[nodiscard]] std::vector<AgentSession> sessions(double clock, int64_t pack, double now);

} // namespace qv::DemoScript
