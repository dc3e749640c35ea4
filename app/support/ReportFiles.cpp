#include "app/support/ReportFiles.h"

#include "app/agents/ApprovalHooks.h"
#include "app/agents/HookSettings.h"
#include "app/agents/SettingsFile.h"
#include "app/support/FileState.h"
#include "core/readers/Sqlite.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <exception>

namespace qv::Diagnostics {

namespace {

// A state folder holds a few dozen items; a runaway one is cut short.
constexpr size_t stateFolderItems = 60;


size_t eventsRegistered(const json::Json& settings, const std::string& program)
{
    const json::Json* hooks = json::member(settings, "hooks");
    if (!hooks || !hooks->is_object())
        return 0;
    return static_cast<size_t>(std::count_if(HookSettings::events.begin(), HookSettings::events.end(), [&](auto event) {
        const json::Json* groups = json::member(*hooks, event);
        return groups && groups->is_array() &&
               std::any_of(groups->begin(), groups->end(),
                           [&](const json::Json& group) { return HookSettings::isOurs(group, program); });
    }));
}

} // namespace

std::vector<std::string> fileLines(const std::string& home, double now)
{
    const ApprovalHooks::Paths hooks = ApprovalHooks::Paths::forHome(home, {});
    const std::string opencode = home + "/.local/share/opencode/opencode.db";
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"state.json", Background::file(home, "state.json")},
        {"control.json", Background::file(home, "control.json")},
        {"hook binary", hooks.installedHook()},
        {"Claude projects", home + "/.claude/projects"},
        {"Codex sessions", home + "/.codex/sessions"},
        {"OpenCode database", opencode},
    };
    std::vector<std::string> lines;
    for (const auto& [label, path] : rows)
        lines.push_back(fmt::format("  {}: {}", label, fileState(path, now)));
    lines.push_back("  OpenCode schema: " + openCodeSchema(opencode));
    lines.push_back("  Claude settings: " + fileState(hooks.settingsPath, now));
    lines.push_back("  Hook registration: " + hookRegistration(home));
    lines.push_back("  Screen saver plug-in: none on Linux, where the application shows the scene itself");
    return lines;
}

std::vector<std::string> stateFolderLines(const std::string& home, double now)
{
    const std::string folder = Background::dir(home);
    std::vector<std::string> lines{fmt::format("State folder ~/.quorvalent: {}", fileState(folder, now))};
    std::vector<std::string> names = folderEntries(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size() && i < stateFolderItems; ++i)
        lines.push_back(fmt::format("  {}: {}", names[i], fileState(joinPath(folder, names[i]), now)));
    if (names.size() > stateFolderItems)
        lines.push_back(fmt::format("  and {} more", names.size() - stateFolderItems));
    return lines;
}

std::string openCodeSchema(const std::string& path)
{
    if (!pathExists(path))
        return "n/a";
    std::optional<sqlite::Database> database;
    try {
        database.emplace(sqlite::Database::openReadOnly(path, 0));
    } catch (const sqlite::Error&) {
        return "can't open";
    }
    try {
        sqlite::Statement statement(*database, "select name from sqlite_master where type = 'table' and name in "
                                               "('session', 'session_v2', 'session_message')");
        std::vector<std::string> names;
        while (statement.step())
            names.push_back(statement.column(0).asText());
        std::sort(names.begin(), names.end());
        return fmt::format("{}", fmt::join(names, ", "));
    } catch (const sqlite::Error&) {
        return "can't read";
    }
}

std::string hookRegistration(const std::string& home)
{
    const ApprovalHooks::Paths paths = ApprovalHooks::Paths::forHome(home, {});
    std::optional<json::Json> settings;
    try {
        settings = parseSettings(SettingsFile(paths.settingsPath).read().bytes);
    } catch (const std::exception&) {
        return "can't read the settings";
    }
    if (!settings)
        return "not registered (no settings file)";
    const size_t registered = eventsRegistered(*settings, paths.installedHook());
    if (registered == 0)
        return "not registered";
    return fmt::format("registered for {} of {} events", registered, HookSettings::events.size());
}

} // namespace qv::Diagnostics
