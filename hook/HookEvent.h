#pragma once

#include "core/model/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// One Claude Code hook event as the hook program reads it. A value of the
// wrong JSON type counts as absent: an empty text, an empty tool input.
struct HookEvent {
    std::string name;      // "hook_event_name"
    std::string sessionId; // "session_id"; may be empty
    std::string cwd;
    std::string tool;
    json::Json toolInput = json::Json::object();
    std::string prompt;
    std::string message;
    std::string notificationType;
    std::string lastAssistantMessage;
    std::optional<std::string> transcriptPath;
};

// Nothing unless the bytes are a JSON object with a string "hook_event_name"
// and a string "session_id".
[[nodiscard]] std::optional<HookEvent> parseHookEvent(std::string_view bytes);

} // namespace qv
