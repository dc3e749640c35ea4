#include "core/model/ModelJson.h"

namespace qv {

using json::Json;

Json toJson(const TokenUsage& usage)
{
    Json object{
        {"input", usage.input},
        {"output", usage.output},
        {"cacheRead", usage.cacheRead},
        {"cacheWrite5m", usage.cacheWrite5m},
        {"cacheWrite1h", usage.cacheWrite1h},
        {"costEstimated", usage.costEstimated},
        {"unpricedTokens", usage.unpricedTokens},
        {"context", usage.context},
        {"contextLimit", usage.contextLimit},
    };
    if (usage.cost)
        object["cost"] = *usage.cost;
    return object;
}

Json toJson(const AgentTodo& todo)
{
    return Json{{"title", todo.title}, {"status", todo.status}};
}

Json toJson(const AgentStep& step)
{
    return Json{{"text", step.text}, {"symbol", step.symbol}, {"at", step.at}};
}

Json toJson(const StreamLine& line)
{
    return Json{{"text", line.text}, {"at", line.at}, {"index", line.index}};
}

namespace {

template <typename T>
Json arrayOf(const std::vector<T>& list)
{
    Json array = Json::array();
    for (const T& element : list)
        array.push_back(toJson(element));
    return array;
}

} // namespace

Json toJson(const AgentSession& s)
{
    Json object{
        {"id", s.id},
        {"agent", s.agent},
        {"project", s.project},
        {"cwd", s.cwd},
        {"title", s.title},
        {"status", statusWord(s.status)},
        {"actionVerb", s.actionVerb},
        {"actionObject", s.actionObject},
        {"actionSymbol", s.actionSymbol},
        {"narration", s.narration},
        {"attention", s.attention},
        {"startedAt", s.startedAt},
        {"turnStartedAt", s.turnStartedAt},
        {"updatedAt", s.updatedAt},
        {"toolCount", s.toolCount},
        {"files", s.files},
        {"todos", arrayOf(s.todos)},
        {"steps", arrayOf(s.steps)},
        {"stream", arrayOf(s.stream)},
        {"pendingBashText", s.pendingBashText},
        {"attentionCertain", s.attentionCertain},
    };
    if (s.endedAt)
        object["endedAt"] = *s.endedAt;
    if (s.pendingBashSince)
        object["pendingBashSince"] = *s.pendingBashSince;
    if (s.usage)
        object["usage"] = toJson(*s.usage);
    return object;
}

std::optional<TokenUsage> decodeTokenUsage(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    TokenUsage usage;
    const auto input = json::integerAt(value, "input");
    const auto output = json::integerAt(value, "output");
    const auto cacheRead = json::integerAt(value, "cacheRead");
    const auto write5m = json::integerAt(value, "cacheWrite5m");
    const auto write1h = json::integerAt(value, "cacheWrite1h");
    const auto estimated = json::boolAt(value, "costEstimated");
    const auto unpriced = json::integerAt(value, "unpricedTokens");
    const auto context = json::integerAt(value, "context");
    const auto limit = json::integerAt(value, "contextLimit");
    if (!input || !output || !cacheRead || !write5m || !write1h || !estimated || !unpriced || !context || !limit)
        return std::nullopt;
    // "cost" may be missing or null; present with another type it spoils the record.
    if (const Json* cost = json::member(value, "cost")) {
        if (!cost->is_number())
            return std::nullopt;
        usage.cost = cost->get<double>();
    }
    usage.input = *input;
    usage.output = *output;
    usage.cacheRead = *cacheRead;
    usage.cacheWrite5m = *write5m;
    usage.cacheWrite1h = *write1h;
    usage.costEstimated = *estimated;
    usage.unpricedTokens = *unpriced;
    usage.context = *context;
    usage.contextLimit = *limit;
    return usage;
}

std::optional<AgentTodo> decodeTodo(const Json& value)
{
    auto title = json::stringAt(value, "title");
    auto status = json::stringAt(value, "status");
    if (!title || !status)
        return std::nullopt;
    return AgentTodo{std::move(*title), std::move(*status)};
}

std::optional<AgentStep> decodeStep(const Json& value)
{
    auto text = json::stringAt(value, "text");
    auto symbol = json::stringAt(value, "symbol");
    const auto at = json::numberAt(value, "at");
    if (!text || !symbol || !at)
        return std::nullopt;
    return AgentStep{std::move(*text), std::move(*symbol), *at};
}

std::optional<StreamLine> decodeStreamLine(const Json& value)
{
    auto text = json::stringAt(value, "text");
    const auto at = json::numberAt(value, "at");
    const auto index = json::integerAt(value, "index");
    if (!text || !at || !index)
        return std::nullopt;
    return StreamLine{std::move(*text), *at, *index};
}

} // namespace qv
