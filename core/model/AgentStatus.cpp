#include "core/model/AgentStatus.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<std::string_view, 5> statusWords{"working", "waiting", "paused", "done", "idle"};
}

std::string_view statusWord(AgentStatus status)
{
    return statusWords[static_cast<size_t>(status)];
}

std::optional<AgentStatus> statusFromWord(std::string_view word)
{
    for (size_t i = 0; i < statusWords.size(); ++i) {
        if (statusWords[i] == word)
            return static_cast<AgentStatus>(i);
    }
    return std::nullopt;
}

} // namespace qv
