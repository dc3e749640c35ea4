#pragma once

#include "core/readers/SaidText.h"

#include "core/readers/JsonLines.h"
#include "core/text/ToolText.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::codex {

// What a tool call or a finished item shows on the card.
using Action = ToolText::Description;

// A turn that the user interrupted ends aborted.
enum class TaskEvent { complete, started, aborted };

using Message = SaidText;

// What the walk from the newest tail line backwards gathers: the current
// turn's work, the last assistant messages and the oldest prompt read.
struct TailWalk {
    std::optional<double> newestTime;
    std::optional<double> oldestTime;
    // While absent, the walk is still inside the current turn.
    std::optional<double> turnStart;
    std::optional<TaskEvent> lastTaskEvent;
    // The newest finished command, file change or extension tool call.
    std::optional<Action> eventAction;
    // The newest tool call as the model issued it.
    std::optional<Action> callAction;
    std::optional<std::string> promptText;
    std::vector<Message> messages; // newest first
    std::set<std::string, std::less<>> seenTexts;
    int64_t toolCount = 0;
    std::vector<std::string> files; // edited in the current turn, no repeats

    // Nothing worth a session: no message, no action, no prompt.
    [[nodiscard]] bool empty() const
    {
        return messages.empty() && !eventAction && !callAction && !promptText;
    }
};

// Walks the tail lines from the newest to the oldest, stopping once the
// current turn's start, eight messages and an action are known.
[[nodiscard]] TailWalk walkTail(const std::vector<std::string_view>& lines, simdjson::dom::parser& parser);

} // namespace qv::codex
