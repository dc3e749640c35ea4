#pragma once

#include "core/model/JsonFields.h"
#include "core/readers/TranscriptRecord.h"

#include <optional>
#include <string>

namespace qv::transcript {

// A tool_use block reduced to what the summary and the status rules read.
[[nodiscard]] ToolCall toolCall(std::string name, std::optional<std::string> id, const json::Json& input);

} // namespace qv::transcript
