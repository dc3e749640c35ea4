#pragma once

#include "app/agents/ApprovalHooks.h"
#include "app/agents/HookSettings.h"
#include "core/sys/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv::test {

using json::Json;

// A home with a settings file, and a programs folder holding small stand-ins
// for the two programs.
class HookFixture : public testing::Test {
protected:
    TempDir home;
    TempDir programs;
    ApprovalHooks hooks{ApprovalHooks::Paths::forHome(home.path(), programs.path())};

    [[nodiscard]] std::string program() const { return hooks.paths().installedHook(); }
    [[nodiscard]] std::string quoted() const { return HookSettings::shellQuoted(program()); }
    [[nodiscard]] std::string settingsPath() const { return hooks.paths().settingsPath; }

    void writeSettings(const std::string& bytes) const { home.write(".claude/settings.json", bytes); }
    [[nodiscard]] std::optional<std::string> settingsBytes() const
    {
        return pathExists(settingsPath()) ? std::optional(readWholeFile(settingsPath())) : std::nullopt;
    }
    [[nodiscard]] Json settings() const { return Json::parse(readWholeFile(settingsPath())); }

    // A user's group of one command.
    [[nodiscard]] static Json userGroup(const std::string& command, const std::string& matcher = "")
    {
        Json group = {{"hooks", Json::array({{{"type", "command"}, {"command", command}}})}};
        if (!matcher.empty())
            group["matcher"] = matcher;
        return group;
    }
    [[nodiscard]] Json ours() const { return HookSettings::ourGroup(program()); }
    // The "hooks" member with our group under each event, after the given user groups.
    [[nodiscard]] Json allEvents(const Json& before = Json::object()) const
    {
        Json hooksMember = Json::object();
        for (const std::string_view event : HookSettings::events) {
            Json groups = before.contains(event) ? before.at(std::string(event)) : Json::array();
            groups.push_back(ours());
            hooksMember[std::string(event)] = groups;
        }
        return hooksMember;
    }
};

} // namespace qv::test
