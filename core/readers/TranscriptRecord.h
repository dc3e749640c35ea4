#pragma once

#include "core/model/AgentSession.h"
#include "core/text/ToolText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv::transcript {

// What a transcript record's "type" says; other types are "other".
enum class RecordType : uint8_t { other, user, assistant, agentName, customTitle, summary };

// One tool call, reduced to what the summary and the status rules read of it;
// its input (a whole file for a write) is not kept.
struct ToolCall {
    std::optional<std::string> id;
    std::string name;
    ToolText::Description action;
    std::optional<ToolText::ApprovalAsk> ask;
    std::string shellAsk;         // the question for a shell command ("Bash" only)
    bool inBackground = false;    // "run_in_background" is true
    bool advancesPlan = false;    // no "items" and "advance" is true
    std::optional<std::vector<AgentTodo>> todos;
    std::optional<std::string> editPath; // "file_path", else "notebook_path", when a text

    bool operator==(const ToolCall&) const = default;
};

// An assistant message's block: its prose, or a tool call.
using AssistantBlock = std::variant<std::string, ToolCall>;

// One transcript line reduced to what the summary reads of it.
struct LineRecord {
    RecordType type = RecordType::other;
    std::optional<std::string> sessionId;
    std::optional<std::string> title; // of an agent-name, custom-title or summary record
    bool sidechain = false;
    bool meta = false; // "isMeta" or "isCompactSummary" is true: a user record that is no prompt
    std::optional<double> timestamp;
    std::optional<std::string> cwd;
    std::optional<std::string> stopReason;

    // User records.
    bool contentIsText = false;
    std::optional<std::string> promptTitle; // text content that is a real prompt: the title it gives
    bool hasTextBlock = false;
    bool hasResultBlock = false;
    // The notice Claude Code writes in the user's place when the user
    // interrupts the turn (Esc): the turn ends there, and no Stop hook says so.
    bool interruption = false;
    std::vector<std::string> resultIds;

    // Assistant records whose content is a list of blocks, in message order.
    std::vector<AssistantBlock> blocks;
};

} // namespace qv::transcript
