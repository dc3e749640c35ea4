#pragma once

#include <optional>
#include <string_view>

namespace qv {

// The order of the cases matters: other code ranks and compares statuses by it.
enum class AgentStatus { working, waiting, paused, done, idle };

[[nodiscard]] std::string_view statusWord(AgentStatus status);

// Exactly the five lower-case words; anything else is no status.
[[nodiscard]] std::optional<AgentStatus> statusFromWord(std::string_view word);

// Working, waiting and paused sessions are the ones shown as active.
[[nodiscard]] constexpr bool isLive(AgentStatus status)
{
    return status == AgentStatus::working || status == AgentStatus::waiting ||
           status == AgentStatus::paused;
}

} // namespace qv
