#include "app/agents/HookSettings.h"

#include "app/agents/HookFailure.h"

#include <algorithm>

namespace qv::HookSettings {

namespace {

constexpr int timeoutSeconds = 5;

// Takes our entries out of the groups of one event; a group that they leave
// empty goes too. Whether anything was taken.
bool removeOurs(Json& groups, const std::string& program)
{
    bool removed = false;
    Json kept = Json::array();
    for (Json& group : groups) {
        const auto entries = group.is_object() ? group.find("hooks") : group.end();
        if (entries == group.end() || !entries->is_array()) {
            kept.push_back(std::move(group));
            continue;
        }
        auto& list = entries->get_ref<Json::array_t&>();
        const size_t before = list.size();
        std::erase_if(list, [&program](const Json& entry) { return isOurEntry(entry, program); });
        removed = removed || list.size() != before;
        if (list.size() == before || !list.empty())
            kept.push_back(std::move(group));
    }
    groups = std::move(kept);
    return removed;
}

} // namespace

std::string shellQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

Json ourGroup(const std::string& program)
{
    const Json entry = {{"type", "command"}, {"command", shellQuoted(program)}, {"timeout", timeoutSeconds}};
    return Json{{"hooks", Json::array({entry})}};
}

bool isOurEntry(const Json& entry, const std::string& program)
{
    const auto command = json::stringAt(entry, "command");
    return command && (*command == program || *command == shellQuoted(program));
}

bool isOurs(const Json& group, const std::string& program)
{
    const Json* entries = json::member(group, "hooks");
    return entries && entries->is_array() &&
           std::any_of(entries->begin(), entries->end(),
                       [&program](const Json& entry) { return isOurEntry(entry, program); });
}

bool isEnabled(const Json& settings, const std::string& program)
{
    const Json* hooks = json::member(settings, "hooks");
    if (!hooks || !hooks->is_object())
        return false;
    return std::all_of(events.begin(), events.end(), [&](std::string_view event) {
        const Json* groups = json::member(*hooks, event);
        return groups && groups->is_array() &&
               std::any_of(groups->begin(), groups->end(),
                           [&program](const Json& group) { return isOurs(group, program); });
    });
}

Json enabled(const std::optional<Json>& settings, const std::string& program)
{
    Json result = settings.value_or(Json::object());
    if (result.contains("hooks") && !result["hooks"].is_object())
        throw HookError(HookFailure::unexpectedSettings);
    Json& hooks = result["hooks"];
    for (const std::string_view event : events) {
        const std::string name(event);
        if (hooks.contains(name) && !hooks[name].is_array())
            throw HookError(HookFailure::unexpectedSettings);
        Json& groups = hooks[name];
        if (groups.is_null())
            groups = Json::array();
        removeOurs(groups, program);
        groups.push_back(ourGroup(program));
    }
    return result;
}

std::optional<Json> disabled(const std::optional<Json>& settings, const std::string& program)
{
    const Json* existing = settings ? json::member(*settings, "hooks") : nullptr;
    if (!existing || !existing->is_object())
        return std::nullopt;
    Json result = *settings;
    Json& hooks = result["hooks"];
    bool removed = false;
    for (const std::string_view event : events) {
        const auto groups = hooks.find(event);
        if (groups == hooks.end() || !groups->is_array() || !removeOurs(*groups, program))
            continue;
        removed = true;
        if (groups->empty())
            hooks.erase(groups);
    }
    if (!removed)
        return std::nullopt;
    if (hooks.empty())
        result.erase("hooks");
    return result;
}

} // namespace qv::HookSettings
