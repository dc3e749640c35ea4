#include "core/readers/ToolCalls.h"

namespace qv::transcript {

namespace {

std::optional<std::string> editPathOf(const json::Json& input)
{
    const char* key = input.contains("file_path") ? "file_path" : "notebook_path";
    return json::stringAt(input, key);
}

} // namespace

ToolCall toolCall(std::string name, std::optional<std::string> id, const json::Json& input)
{
    ToolCall call;
    call.id = std::move(id);
    call.action = ToolText::describe(name, input);
    call.ask = ToolText::approvalAsk(name, input);
    if (name == "Bash")
        call.shellAsk = ToolText::bashAsk(input);
    call.inBackground = json::boolAt(input, "run_in_background") == true;
    call.advancesPlan = !input.contains("items") && json::boolAt(input, "advance") == true;
    call.todos = ToolText::todos(input);
    call.editPath = editPathOf(input);
    call.name = std::move(name);
    return call;
}

} // namespace qv::transcript
