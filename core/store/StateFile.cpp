#include "core/store/StateFile.h"

#include "core/model/ModelJson.h"

#include <limits>

namespace qv {

using json::Json;

namespace {

std::string textOr(const Json& record, std::string_view key, std::string fallback)
{
    auto value = json::stringAt(record, key);
    return value ? std::move(*value) : std::move(fallback);
}

// A list falls back to empty as a whole when any element fails.
template <typename T, typename Decode>
std::vector<T> listOr(const Json& record, std::string_view key, Decode decode)
{
    const Json* array = json::member(record, key);
    if (!array || !array->is_array())
        return {};
    std::vector<T> list;
    list.reserve(array->size());
    for (const Json& element : *array) {
        auto item = decode(element);
        if (!item)
            return {};
        list.push_back(std::move(*item));
    }
    return list;
}

std::optional<std::string> decodeText(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

} // namespace

std::optional<AgentSession> decodeHookSession(const Json& record, double now)
{
    if (!record.is_object())
        return std::nullopt;
    auto id = json::stringAt(record, "id");
    if (!id)
        return std::nullopt;
    AgentSession s;
    s.id = std::move(*id);
    s.agent = textOr(record, "agent", "Claude");
    s.project = textOr(record, "project", "session");
    s.cwd = textOr(record, "cwd", "");
    s.title = textOr(record, "title", "Claude session");
    const auto status = json::stringAt(record, "status");
    s.status = status ? statusFromWord(*status).value_or(AgentStatus::idle) : AgentStatus::idle;
    s.actionVerb = textOr(record, "actionVerb", "");
    s.actionObject = textOr(record, "actionObject", "");
    s.actionSymbol = textOr(record, "actionSymbol", "sparkle");
    s.narration = textOr(record, "narration", "");
    s.attention = textOr(record, "attention", "");
    s.startedAt = json::numberAt(record, "startedAt").value_or(now);
    s.turnStartedAt = json::numberAt(record, "turnStartedAt").value_or(s.startedAt);
    s.updatedAt = json::numberAt(record, "updatedAt").value_or(s.startedAt);
    s.toolCount = json::integerAt(record, "toolCount").value_or(0);
    s.files = listOr<std::string>(record, "files", decodeText);
    s.todos = listOr<AgentTodo>(record, "todos", decodeTodo);
    s.steps = listOr<AgentStep>(record, "steps", decodeStep);
    s.stream = listOr<StreamLine>(record, "stream", decodeStreamLine);
    s.endedAt = json::numberAt(record, "endedAt");
    if (const Json* usage = json::member(record, "usage"))
        s.usage = decodeTokenUsage(*usage);
    // pendingBashSince, pendingBashText and attentionCertain come only from the
    // readers; the file's copies are never trusted.
    return s;
}

std::optional<ProcessStamp> agentProcessOf(const Json& record)
{
    const Json* noted = json::member(record, agentProcessKey);
    if (!noted || !noted->is_array() || noted->size() != 2 || !(*noted)[0].is_number_integer() ||
        !(*noted)[1].is_number_unsigned())
        return std::nullopt;
    const auto pid = (*noted)[0].get<int64_t>();
    const auto startTime = (*noted)[1].get<uint64_t>();
    if (pid <= 0 || pid > std::numeric_limits<int32_t>::max() || startTime == 0)
        return std::nullopt;
    return ProcessStamp{static_cast<int32_t>(pid), startTime};
}

std::optional<AgentStateFile> decodeStateFile(std::string_view bytes, double now)
{
    const auto document = json::parse(bytes);
    if (!document || !document->is_object())
        return std::nullopt;
    const auto sessions = document->find("sessions");
    if (sessions == document->end() || !sessions->is_object())
        return std::nullopt;
    AgentStateFile file;
    file.sessions.reserve(sessions->size());
    for (const Json& record : *sessions) {
        auto session = decodeHookSession(record, now);
        if (!session)
            return std::nullopt;
        if (const auto agent = agentProcessOf(record))
            file.agents[session->id] = *agent;
        file.sessions.push_back(std::move(*session));
    }
    if (const Json* ended = json::member(*document, "ended")) {
        if (!ended->is_object())
            return std::nullopt;
        for (const auto& [id, at] : ended->items()) {
            if (!at.is_number())
                return std::nullopt;
            file.ended[id] = at.get<double>();
        }
    }
    return file;
}

} // namespace qv
