#include "core/text/ToolText.h"

#include <array>

namespace qv::ToolText {

using json::Json;

namespace {

std::string textUnder(const Json& input, std::string_view key)
{
    return json::stringAt(input, key).value_or("");
}

std::string baseUnder(const Json& input, std::string_view key)
{
    return base(json::member(input, key));
}

// "mcp__server__create_pull_request" gives "create pull request": the piece
// after the last "__", the name read from left to right.
std::string mcpToolWords(std::string_view name)
{
    size_t start = 0;
    for (size_t at = name.find("__"); at != std::string_view::npos; at = name.find("__", start))
        start = at + 2;
    std::string words(name.substr(start));
    for (char& c : words)
        if (c == '_')
            c = ' ';
    return words;
}

bool contains(std::string_view text, std::string_view piece)
{
    return text.find(piece) != std::string_view::npos;
}

std::optional<Description> describeNamedTool(std::string_view name, const Json& input)
{
    if (name == "Read")
        return Description{"Reading", baseUnder(input, "file_path"), "doc.text"};
    if (name == "Edit" || name == "MultiEdit")
        return Description{"Editing", baseUnder(input, "file_path"), "pencil"};
    if (name == "Write")
        return Description{"Writing", baseUnder(input, "file_path"), "square.and.pencil"};
    if (name == "NotebookEdit")
        return Description{"Editing", baseUnder(input, "notebook_path"), "pencil"};
    if (name == "Bash") {
        const std::string description = textUnder(input, "description");
        if (!description.empty())
            return Description{clip(description, titleLimit), "", "terminal"};
        return Description{"Running", clip(textUnder(input, "command"), longObjectLimit), "terminal"};
    }
    if (name == "Grep")
        return Description{"Searching", "“" + clip(textUnder(input, "pattern"), objectLimit) + "”", "magnifyingglass"};
    if (name == "Glob")
        return Description{"Finding", clip(textUnder(input, "pattern"), objectLimit), "magnifyingglass"};
    if (name == "WebFetch")
        return Description{"Reading", urlHost(textUnder(input, "url")).value_or("the web"), "globe"};
    if (name == "WebSearch")
        return Description{"Searching the web", clip(textUnder(input, "query"), objectLimit), "globe"};
    if (name == "Task" || name == "Agent")
        return Description{"Delegating", clip(textUnder(input, "description"), longObjectLimit), "person.2"};
    if (name == "TodoWrite" || name == "TaskCreate" || name == "TaskUpdate")
        return Description{"Planning", "", "checklist"};
    if (name == "Skill")
        return Description{"Using skill", textUnder(input, "skill"), "wand.and.stars"};
    if (name == "ToolSearch")
        return Description{"Loading tools", "", "wrench.and.screwdriver"};
    return std::nullopt;
}

} // namespace

std::string base(std::string_view path)
{
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, end > start ? end - start : 0));
}

std::string base(const Json* value)
{
    if (!value || !value->is_string())
        return {};
    return base(value->get_ref<const std::string&>());
}

const std::set<std::string, std::less<>>& editTools()
{
    static const std::set<std::string, std::less<>> names{"Edit", "MultiEdit", "Write", "NotebookEdit"};
    return names;
}

Description describe(std::string_view name, const Json& input)
{
    if (auto named = describeNamedTool(name, input))
        return std::move(*named);
    if (name.ends_with("update_plan"))
        return {"Planning", "", "checklist"};
    if (name.ends_with("wrap_up"))
        return {"Wrapping up", "", "checkmark.circle"};
    if (name.starts_with("mcp__") && (contains(name, "Browser") || contains(name, "chrome")))
        return {"Browsing", "", "safari"};
    if (name.starts_with("mcp__"))
        return {"Using", mcpToolWords(name), "puzzlepiece.extension"};
    return {"Using", std::string(name), "sparkle"};
}

} // namespace qv::ToolText
