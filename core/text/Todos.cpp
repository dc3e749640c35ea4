#include "core/text/ToolText.h"

#include <algorithm>

namespace qv::ToolText {

using json::Json;

namespace {

// A key that is present counts even when its value is unusable: a "content"
// that is no string gives an empty title rather than falling back to "title".
const Json* presentKey(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string todoTitle(const Json& element)
{
    const Json* title = presentKey(element, "content");
    if (!title)
        title = presentKey(element, "title");
    if (!title)
        title = presentKey(element, "subject");
    return clip(title && title->is_string() ? title->get_ref<const std::string&>() : "", todoLimit);
}

} // namespace

std::optional<std::vector<AgentTodo>> todos(const Json& input)
{
    if (!input.is_object())
        return std::nullopt;
    const Json* list = presentKey(input, "todos");
    if (!list)
        list = presentKey(input, "items");
    if (!list || !list->is_array())
        return std::nullopt;
    const auto isObject = [](const Json& element) { return element.is_object(); };
    const auto hasStatus = [](const Json& element) { return element.contains("status"); };
    if (!std::all_of(list->begin(), list->end(), isObject) || std::none_of(list->begin(), list->end(), hasStatus))
        return std::nullopt;
    std::vector<AgentTodo> items;
    items.reserve(list->size());
    for (const Json& element : *list) {
        const Json* status = presentKey(element, "status");
        items.push_back(AgentTodo{todoTitle(element),
                                  status && status->is_string() ? status->get<std::string>() : "pending"});
    }
    return items;
}

} // namespace qv::ToolText
