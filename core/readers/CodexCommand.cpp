#include "core/readers/CodexCommand.h"

#include "core/text/ToolText.h"
#include "core/text/Unicode.h"

#include <algorithm>

namespace qv::codex {

namespace {

// The parsed form: the object itself, or the first object of a list that
// holds nothing but objects.
std::optional<jsonv::Element> parsedForm(jsonv::Element item)
{
    if (const auto object = jsonv::objectAt(item, "parsed_cmd"))
        return object;
    const auto list = jsonv::objectsAt(item, "parsed_cmd");
    if (!list || list->begin() == list->end())
        return std::nullopt;
    return *list->begin();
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
// Any blank separates words, a tab or a no-break space as well as a space.
std::string withoutLeadingAssignments(std::string_view command)
{
    const std::vector<std::string_view> words = unicode::wordsBetweenBlanks(command);
    const auto isAssignment = [](std::string_view word) {
        return word.find('=') != std::string_view::npos && !word.starts_with('-');
    };
    const auto first = std::find_if_not(words.begin(), words.end(), isAssignment);
    std::string kept;
    for (auto word = first; word != words.end(); ++word) {
        if (!kept.empty())
            kept += ' ';
        kept += *word;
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
