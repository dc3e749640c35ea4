#include "hook/HookEvent.h"

namespace qv {

using json::Json;

std::optional<HookEvent> parseHookEvent(std::string_view bytes)
{
    const auto input = json::parse(bytes);
    if (!input || !input->is_object())
        return std::nullopt;
    auto name = json::stringAt(*input, "hook_event_name");
    auto sessionId = json::stringAt(*input, "session_id");
    if (!name || !sessionId)
        return std::nullopt;
    const auto text = [&](std::string_view key) { return json::stringAt(*input, key).value_or(""); };
    HookEvent event;
    event.name = std::move(*name);
    event.sessionId = std::move(*sessionId);
    event.cwd = text("cwd");
    event.tool = text("tool_name");
    if (const Json* toolInput = json::member(*input, "tool_input"); toolInput && toolInput->is_object())
        event.toolInput = *toolInput;
    event.prompt = text("prompt");
    event.message = text("message");
    event.notificationType = text("notification_type");
    event.lastAssistantMessage = text("last_assistant_message");
    event.transcriptPath = json::stringAt(*input, "transcript_path");
    return event;
}

} // namespace qv
