#include "core/readers/CodexCommand.h"

#include "core/text/ToolText.h"

namespace qv::codex {

namespace {

// The parsed form: the object itself, or the first object of a list.
std::optional<jsonv::Element> parsedForm(jsonv::Element item)
{
    const auto parsed = jsonv::member(item, "parsed_cmd");
    if (!parsed)
        return std::nullopt;
    if (parsed->is_object())
        return parsed;
    simdjson::dom::array list;
    jsonv::Element first;
    if (parsed->get_array().get(list) != simdjson::SUCCESS || list.at(0).get(first) != simdjson::SUCCESS ||
        !first.is_object())
        return std::nullopt;
    return first;
}

std::string_view commandText(jsonv::Element item, std::optional<jsonv::Element> parsed)
{
    if (parsed) {
        if (const auto cmd = jsonv::textAt(*parsed, "cmd"))
            return *cmd;
    }
    return jsonv::textAt(item, "command").value_or("");
}

std::string baseOfText(std::optional<std::string_view> text)
{
    return ToolText::base(text.value_or(""));
}

Action readAction(jsonv::Element parsed)
{
    // "name" decides whenever it is there, even when it is not text.
    if (jsonv::hasKey(parsed, "name"))
        return Action{"Reading", baseOfText(jsonv::textAt(parsed, "name")), "doc.text"};
    return Action{"Reading", baseOfText(jsonv::textAt(parsed, "path")), "doc.text"};
}

Action searchAction(jsonv::Element parsed)
{
    const auto query = jsonv::textAt(parsed, "query");
    std::string object;
    if (query && !query->empty())
        object = "\u201C" + ToolText::clip(*query, ToolText::objectLimit) + "\u201D";
    return Action{"Searching", std::move(object), "magnifyingglass"};
}

// The command line from its first word that is not a variable assignment:
// "FOO=1 npm test" shows as "npm test", while "--env=prod deploy" is an option.
std::string withoutLeadingAssignments(std::string_view command)
{
    std::string kept;
    bool skipping = true;
    size_t at = 0;
    while (at < command.size()) {
        const size_t start = command.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        size_t end = command.find(' ', start);
        if (end == std::string_view::npos)
            end = command.size();
        const std::string_view word = command.substr(start, end - start);
        if (skipping && (word.find('=') == std::string_view::npos || word.front() == '-'))
            skipping = false;
        if (!skipping) {
            if (!kept.empty())
                kept += ' ';
            kept += word;
        }
        at = end;
    }
    return kept;
}

} // namespace

Action describeCommand(jsonv::Element item)
{
    const auto parsed = parsedForm(item);
    const auto type = parsed ? jsonv::textAt(*parsed, "type") : std::nullopt;
    if (type == "read")
        return readAction(*parsed);
    if (type == "search")
        return searchAction(*parsed);
    if (type == "list_files")
        return Action{"Listing", baseOfText(jsonv::textAt(*parsed, "path")), "folder"};
    const std::string command = withoutLeadingAssignments(commandText(item, parsed));
    return Action{"Running", ToolText::clip(command, ToolText::longObjectLimit), "terminal"};
}

} // namespace qv::codex
