#pragma once

#include "core/model/JsonFields.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The hook's registration in Claude Code's settings: under each of seven
// events, one group of ours, last, running the installed program. Everything
// else in the settings is the user's and is kept as it is.
namespace qv::HookSettings {

using json::Json;

inline constexpr std::array<std::string_view, 7> events = {
    "SessionStart", "UserPromptSubmit", "PreToolUse", "PostToolUse", "Notification", "Stop", "SessionEnd",
};

// The text in single quotes for the shell, which runs the command.
[[nodiscard]] std::string shellQuoted(std::string_view text);

// {"hooks": [{"type": "command", "command": '<program>', "timeout": 5}]}
[[nodiscard]] Json ourGroup(const std::string& program);

// An entry is ours when its command runs the program, quoted or bare.
[[nodiscard]] bool isOurEntry(const Json& entry, const std::string& program);
// A group is ours when one of its entries is.
[[nodiscard]] bool isOurs(const Json& group, const std::string& program);

// Whether every one of the seven events holds a group of ours.
[[nodiscard]] bool isEnabled(const Json& settings, const std::string& program);

// The settings with exactly one group of ours last under each event; our
// entries elsewhere are taken out. Throws HookError (unexpectedSettings) when
// "hooks" or an event's member is not of the shape we can add to.
[[nodiscard]] Json enabled(const std::optional<Json>& settings, const std::string& program);

// The settings without our entries; a group, an event member or "hooks" that
// our entries leave empty goes with them. Nothing when nothing of ours is found.
[[nodiscard]] std::optional<Json> disabled(const std::optional<Json>& settings, const std::string& program);

} // namespace qv::HookSettings
