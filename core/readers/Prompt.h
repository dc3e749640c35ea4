#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::transcript {

// The prompt in the text of a user record: the text without the system
// reminders that lead it, or nothing when the text was injected by the agent
// (a command, a task notification, a hook's output) or is empty.
[[nodiscard]] std::optional<std::string> promptText(std::string_view text);

// The title a prompt gives its session: its first line, at most 60 characters.
// Nothing when the text is not a prompt.
[[nodiscard]] std::optional<std::string> promptTitle(std::string_view text);

} // namespace qv::transcript
