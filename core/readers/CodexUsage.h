#pragma once

#include "core/model/TokenUsage.h"
#include "core/readers/JsonLines.h"

#include <optional>

namespace qv::codex {

// Today's token usage of one Codex log from its tail lines, oldest first: the
// usage records of the day (or, in logs without any, the token count events),
// with the prompt size and the context window of the newest request whatever
// its day. Nothing when the lines hold no usage at all. Codex usage is not
// priced, so every token counts as unpriced.
[[nodiscard]] std::optional<TokenUsage> usageToday(const JsonLines& tail, double startOfToday,
                                                   simdjson::dom::parser& parser);

} // namespace qv::codex
