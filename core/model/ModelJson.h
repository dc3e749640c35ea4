#pragma once

#include "core/model/AgentSession.h"
#include "core/model/JsonFields.h"

#include <optional>

namespace qv {

// The JSON form of the records: keys equal the field names, absent optionals
// are left out. Decoding is strict for the small records and for TokenUsage
// (only "cost" may be missing); sessions are read leniently by the state file.
[[nodiscard]] json::Json toJson(const TokenUsage& usage);
[[nodiscard]] json::Json toJson(const AgentTodo& todo);
[[nodiscard]] json::Json toJson(const AgentStep& step);
[[nodiscard]] json::Json toJson(const StreamLine& line);
[[nodiscard]] json::Json toJson(const AgentSession& session);

[[nodiscard]] std::optional<TokenUsage> decodeTokenUsage(const json::Json& value);
[[nodiscard]] std::optional<AgentTodo> decodeTodo(const json::Json& value);
[[nodiscard]] std::optional<AgentStep> decodeStep(const json::Json& value);
[[nodiscard]] std::optional<StreamLine> decodeStreamLine(const json::Json& value);

} // namespace qv
