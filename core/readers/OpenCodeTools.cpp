#include "core/readers/OpenCodeSessions.h"

#include <vector>

namespace qv::OpenCode {

namespace {

std::string textUnder(const json::Json& input, std::string_view key)
{
    return json::stringAt(input, key).value_or("");
}

// The value under `first` when the input has that key, else under `second`.
const json::Json* valueUnder(const json::Json& input, std::string_view first, std::string_view second)
{
    if (!input.is_object())
        return nullptr;
    auto it = input.find(first);
    if (it == input.end())
        it = input.find(second);
    return it == input.end() ? nullptr : &*it;
}

std::string pathBase(const json::Json& input)
{
    return ToolText::base(pathValue(input));
}

Action shell(const json::Json& input)
{
    // A description of blanks still counts, and then leaves the verb empty.
    if (const auto description = json::stringAt(input, "description"); description && !description->empty())
        return {ToolText::clip(*description, ToolText::titleLimit), "", "terminal"};
    return {"Running", ToolText::clip(textUnder(input, "command"), ToolText::longObjectLimit), "terminal"};
}

Action finding(const json::Json& input)
{
    const json::Json* value = valueUnder(input, "pattern", "path");
    const std::string text = value && value->is_string() ? value->get<std::string>() : std::string();
    return {"Finding", ToolText::clip(text, ToolText::objectLimit), "magnifyingglass"};
}

// An MCP-style name: its last two "_"-separated pieces.
std::string lastPieces(std::string_view name)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('_', start), name.size());
        if (end > start)
            pieces.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.empty())
        return {};
    if (pieces.size() == 1)
        return std::string(pieces.back());
    return std::string(pieces[pieces.size() - 2]) + " " + std::string(pieces.back());
}

} // namespace

const json::Json* pathValue(const json::Json& input)
{
    return valueUnder(input, "filePath", "path");
}

bool editsFiles(std::string_view name)
{
    return name == "edit" || name == "write" || name == "patch" || name == "multiedit";
}

Action describe(std::string_view name, const json::Json& input)
{
    if (name == "read")
        return {"Reading", pathBase(input), "doc.text"};
    if (name == "edit" || name == "multiedit" || name == "patch")
        return {"Editing", pathBase(input), "pencil"};
    if (name == "write")
        return {"Writing", pathBase(input), "square.and.pencil"};
    if (name == "bash" || name == "shell")
        return shell(input);
    if (name == "grep")
        return {"Searching", "\u201C" + ToolText::clip(textUnder(input, "pattern"), ToolText::objectLimit) + "\u201D", "magnifyingglass"};
    if (name == "glob" || name == "list")
        return finding(input);
    if (name == "webfetch")
        return {"Reading", ToolText::urlHost(textUnder(input, "url")).value_or("the web"), "globe"};
    if (name == "websearch")
        return {"Searching the web", ToolText::clip(textUnder(input, "query"), ToolText::objectLimit), "globe"};
    if (name == "task")
        return {"Delegating", ToolText::clip(textUnder(input, "description"), ToolText::longObjectLimit), "person.2"};
    if (name == "todowrite" || name == "todoread")
        return {"Planning", "", "checklist"};
    if (name == "question")
        return {"Asking", "", "questionmark.bubble"};
    if (name == "skill")
        return {"Using skill", ToolText::clip(textUnder(input, "name"), ToolText::objectLimit), "sparkle"};
    return {"Using", lastPieces(name), "puzzlepiece.extension"};
}

} // namespace qv::OpenCode
