#pragma once

#include "core/model/AgentSession.h"
#include "core/model/JsonFields.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The short texts the scene shows for what an agent does and says. Pure
// functions shared by the application's readers and the hook program, which
// must give the same results. Lengths count characters (grapheme clusters);
// texts in are UTF-8, and malformed bytes read as U+FFFD.
namespace qv::ToolText {

// What a tool call shows: "Editing", "notes.txt", "pencil".
struct Description {
    std::string verb;
    std::string object;
    std::string symbol;

    bool operator==(const Description&) const = default;
};

// When a pending tool call counts as a question to the user, and the question.
struct ApprovalAsk {
    double after = 0; // seconds
    std::string text;

    bool operator==(const ApprovalAsk&) const = default;
};

// The limits the callers shorten to.
inline constexpr int objectLimit = 30;
inline constexpr int longObjectLimit = 40;
inline constexpr int titleLimit = 60;
inline constexpr int todoLimit = 70;
inline constexpr int narrationLimit = 140;
inline constexpr int lyricLimit = 200;

// --- tool calls ---

[[nodiscard]] Description describe(std::string_view name, const json::Json& input);
[[nodiscard]] std::optional<ApprovalAsk> approvalAsk(std::string_view name, const json::Json& input);
// The question for a pending "Bash" call.
[[nodiscard]] std::string bashAsk(const json::Json& input);

// The last non-empty "/"-separated piece of a string value; empty for any
// other value and for nothing.
[[nodiscard]] std::string base(const json::Json* value);
[[nodiscard]] std::string base(std::string_view path);

// "Edit", "MultiEdit", "Write", "NotebookEdit".
[[nodiscard]] const std::set<std::string, std::less<>>& editTools();

// The host of a URL with a scheme and an authority; nothing otherwise.
[[nodiscard]] std::optional<std::string> urlHost(std::string_view text);

// --- prose ---

// Line feeds become blanks, blanks are trimmed, and a text longer than `limit`
// characters becomes its first limit − 1 characters and "…".
[[nodiscard]] std::string clip(std::string_view text, int limit);

// The first paragraph without markdown marks, clipped to 140; nothing when the
// text is only white space.
[[nodiscard]] std::optional<std::string> narration(std::string_view text);

// A message cut into clean sentence-sized lines, code blocks and tables left out.
[[nodiscard]] std::vector<std::string> lyricLines(std::string_view text);

// The todo list in a planning tool's input ("todos" or "items"); nothing when
// the input holds none.
[[nodiscard]] std::optional<std::vector<AgentTodo>> todos(const json::Json& input);

} // namespace qv::ToolText
