#include "core/text/ToolText.h"

#include "core/text/Unicode.h"

namespace qv::ToolText {

using json::Json;

namespace {

ApprovalAsk fileAsk(std::string_view verb, const Json& input, std::string_view key)
{
    return {15, clip("Wants to " + std::string(verb) + " " + base(json::member(input, key)), titleLimit)};
}

} // namespace

std::optional<ApprovalAsk> approvalAsk(std::string_view name, const Json& input)
{
    if (name == "AskUserQuestion")
        return ApprovalAsk{2, "Has a question for you"};
    if (name == "ExitPlanMode")
        return ApprovalAsk{2, "Wants you to approve a plan"};
    if (name == "Edit" || name == "MultiEdit")
        return fileAsk("edit", input, "file_path");
    if (name == "NotebookEdit")
        return fileAsk("edit", input, "notebook_path");
    if (name == "Write")
        return fileAsk("write", input, "file_path");
    if (name == "Read")
        return fileAsk("read", input, "file_path");
    if (name == "Grep" || name == "Glob")
        return ApprovalAsk{20, "Wants to search your files"};
    if (name == "WebFetch") {
        const auto host = urlHost(json::stringAt(input, "url").value_or(""));
        return ApprovalAsk{45, "Wants to open " + host.value_or("a web page")};
    }
    if (name == "WebSearch")
        return ApprovalAsk{45, "Wants to search the web"};
    return std::nullopt;
}

std::string bashAsk(const Json& input)
{
    const std::string description = unicode::validUtf8(json::stringAt(input, "description").value_or(""));
    if (!description.empty()) {
        const std::string phrase =
            unicode::secondIsUppercase(description) ? description : unicode::lowercaseFirst(description);
        return clip("Wants to " + phrase, titleLimit);
    }
    const auto command = json::stringAt(input, "command");
    return clip("Wants to run " + command.value_or("a command"), titleLimit);
}

} // namespace qv::ToolText
