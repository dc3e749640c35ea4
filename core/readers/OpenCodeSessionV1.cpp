#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/OpenCodeSessions.h"

namespace qv::OpenCode {

namespace {

constexpr std::string_view messagesQuery =
    "select data, time_created from message where session_id = ? order by time_created desc limit 30";

// A message whose data is not JSON gives its parts no role instead of failing
// the whole statement.
constexpr std::string_view partsQuery =
    "select p.data, p.time_created, case when json_valid(m.data) then json_extract(m.data, '$.role') end\n"
    "from part p join message m on m.id = p.message_id\n"
    "where p.session_id = ? order by p.time_created desc limit 300";

constexpr std::string_view todosQuery = "select content, status from todo where session_id = ? order by position";

struct Turn {
    bool done = false;
    std::optional<double> start; // the newest prompt's time; nothing without one
};

// The finished assistant message that ends a turn, rather than one that asked for tools.
bool endsTurn(const json::Json& message)
{
    const json::Json* time = json::member(message, "time");
    const auto finish = json::stringAt(message, "finish");
    return time && time->is_object() && time->contains("completed") && finish && *finish != "tool-calls";
}

Turn readTurn(OpenCodeDatabase& database, const sqlite::Value& id)
{
    Turn turn;
    const auto messages = database.rows(messagesQuery, {id});
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto message = jsonObject(cell(messages[i], 0).asText());
        const auto role = message ? json::stringAt(*message, "role") : std::nullopt;
        if (!role)
            continue;
        if (i == 0 && *role == "assistant")
            turn.done = endsTurn(*message);
        if (*role == "user") {
            turn.start = seconds(cell(messages[i], 1));
            break;
        }
    }
    return turn;
}

json::Json toolInput(const json::Json& part)
{
    const json::Json* state = json::member(part, "state");
    const json::Json* input = state ? json::member(*state, "input") : nullptr;
    return input && input->is_object() ? *input : json::Json::object();
}

void readParts(OpenCodeDatabase& database, const sqlite::Value& id, const Turn& turn, Findings& found)
{
    for (const auto& row : database.rows(partsQuery, {id})) {
        const auto part = jsonObject(cell(row, 0).asText());
        const auto type = part ? json::stringAt(*part, "type") : std::nullopt;
        if (!type)
            continue;
        const double at = seconds(cell(row, 1));
        if (*type == "text") {
            if (cell(row, 2).asText() != "assistant" || found.texts.size() >= textLimit)
                continue;
            auto text = json::stringAt(*part, "text").value_or("");
            if (hasWords(text))
                found.texts.push_back(ReplyText{std::move(text), at});
        } else if (*type == "tool") {
            const auto name = json::stringAt(*part, "tool").value_or("");
            const auto input = toolInput(*part);
            auto action = describe(name, input);
            // The newest tool that is not planning names the action, in the turn or not.
            if (!found.action && action.verb != "Planning")
                found.action = std::move(action);
            if (turn.start && at < *turn.start)
                continue;
            ++found.session.toolCount;
            if (editsFiles(name))
                addEditedFile(found.session.files, input);
        }
    }
}

std::vector<AgentTodo> readTodos(OpenCodeDatabase& database, const sqlite::Value& id)
{
    std::vector<AgentTodo> todos;
    for (const auto& row : database.rows(todosQuery, {id}))
        todos.push_back(AgentTodo{ToolText::clip(cell(row, 0).asText(), ToolText::todoLimit), cell(row, 1).asText()});
    return todos;
}

AgentStatus statusOf(const Turn& turn, double updated, double now)
{
    if (turn.done)
        return AgentStatus::done;
    return now - updated > idleAfter ? AgentStatus::idle : AgentStatus::working;
}

} // namespace

AgentSession sessionV1(OpenCodeDatabase& database, const std::string& id, const sqlite::Row& row, double now,
                       double todayStart)
{
    const auto key = sqlite::Value::text(id);
    Findings found = fromListRow(id, row);
    const Turn turn = readTurn(database, key);
    found.session.turnStartedAt = turn.start.value_or(found.session.startedAt);
    found.session.status = statusOf(turn, found.session.updatedAt, now);
    readParts(database, key, turn, found);
    found.session.todos = readTodos(database, key);
    found.session.usage = usageV1(database, id, todayStart);
    return assemble(std::move(found));
}

} // namespace qv::OpenCode
