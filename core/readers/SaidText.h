#pragma once

#include "core/model/AgentSession.h"

#include <string>
#include <vector>

namespace qv {

// One message of what an agent said, with the time it was said.
struct SaidText {
    std::string text;
    double at = 0;
};

// Every reader's stream keeps this many of the newest lines.
inline constexpr size_t streamLimit = 16;

// The lyric lines of the messages, oldest message first, each line numbered
// within its message; only the newest lines are kept.
[[nodiscard]] std::vector<StreamLine> streamOf(const std::vector<SaidText>& newestFirst);

} // namespace qv
