#pragma once

#include "core/readers/SaidText.h"

#include "core/model/AgentSession.h"
#include "core/model/JsonFields.h"
#include "core/readers/Sqlite.h"
#include "core/text/ToolText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class OpenCodeDatabase;
}

// How one OpenCode session is built from its rows, for both of OpenCode's
// database schemas: the older one (tables session, message, part, todo) and
// the newer one (session_v2, session_message).
namespace qv::OpenCode {

// The agent's name on its sessions.
inline constexpr std::string_view agentName = "OpenCode";

// A working session with no activity for longer than this is idle.
inline constexpr double idleAfter = 900;
// Reply texts that feed the stream, and the stream lines kept of them.
inline constexpr size_t textLimit = 8;

// The cell at `index`, null when the row is shorter.
[[nodiscard]] const sqlite::Value& cell(const sqlite::Row& row, size_t index);
// A time cell in milliseconds, as seconds.
[[nodiscard]] double seconds(const sqlite::Value& value);

using Action = ToolText::Description;

// What an OpenCode tool call is doing, from its name and input.
[[nodiscard]] Action describe(std::string_view name, const json::Json& input);
// The tools whose path argument makes up a session's edited files.
[[nodiscard]] bool editsFiles(std::string_view name);
// The value under "filePath" when the input has that key, else under "path".
[[nodiscard]] const json::Json* pathValue(const json::Json& input);

// Whether anything but white space is left of the text.
[[nodiscard]] bool hasWords(std::string_view text);

// A reply text and the time of the item it came from.
using ReplyText = SaidText;

// What a builder gathers on its way to a session: the session's own fields as
// it finds them, and the action and reply texts that are settled at the end.
struct Findings {
    AgentSession session;
    std::optional<Action> action;
    std::vector<ReplyText> texts; // newest first
};

// A working session with what both schemas' list rows give first: directory,
// title, time_created and time_updated in cells 1 to 4.
[[nodiscard]] Findings fromListRow(const std::string& id, const sqlite::Row& row);

// The session both schemas end in: project, title, action by status, stream.
[[nodiscard]] AgentSession assemble(Findings findings);

// Appends a path under "filePath" or "path" of an editing tool's input once.
void addEditedFile(std::vector<std::string>& files, const json::Json& input);

// The older schema. The row is the list row: id, directory, title,
// time_created, time_updated. Always gives a session.
[[nodiscard]] AgentSession sessionV1(OpenCodeDatabase& database, const std::string& id, const sqlite::Row& row,
                                     double now, double todayStart);

// The newer schema. The row is the list row: id, directory, title,
// time_created, time_updated, time_busy, time_idle. Nothing for a session
// without messages.
[[nodiscard]] std::optional<AgentSession> sessionV2(OpenCodeDatabase& database, const std::string& id,
                                                    const sqlite::Row& row, double now, double todayStart);

// Today's tokens and cost of a session and its sub-agent sessions, with the
// context of its own newest message, in the older schema and the newer one.
[[nodiscard]] std::optional<TokenUsage> usageV1(OpenCodeDatabase& database, const std::string& id, double todayStart);
[[nodiscard]] std::optional<TokenUsage> usageV2(OpenCodeDatabase& database, const std::string& id, double todayStart);

} // namespace qv::OpenCode
