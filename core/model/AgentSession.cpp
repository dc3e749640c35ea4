#include "core/model/AgentSession.h"

#include "core/model/Hashing.h"
#include "core/model/NumberText.h"

#include <algorithm>
#include <fmt/format.h>

namespace qv {

std::string AgentStep::id() const
{
    return shortestDecimal(at) + "-" + text;
}

std::string StreamLine::id() const
{
    return fmt::format("{}-{}", shortestDecimal(at), index);
}

namespace {

int64_t completedCount(const std::vector<AgentTodo>& todos)
{
    return std::count_if(todos.begin(), todos.end(), [](const AgentTodo& t) { return t.status == "completed"; });
}

} // namespace

std::optional<double> AgentSession::progress() const
{
    if (todos.empty())
        return std::nullopt;
    return static_cast<double>(completedCount(todos)) / static_cast<double>(todos.size());
}

std::optional<std::string> AgentSession::todoLabel() const
{
    if (todos.empty())
        return std::nullopt;
    return fmt::format("{} of {}", completedCount(todos), todos.size());
}

std::optional<std::string> AgentSession::currentTodo() const
{
    const auto it = std::find_if(todos.begin(), todos.end(), [](const AgentTodo& t) { return t.status == "in_progress"; });
    if (it == todos.end())
        return std::nullopt;
    return it->title;
}

size_t hashValue(const AgentTodo& todo)
{
    return HashBuilder{}.add(todo.title).add(todo.status).value();
}

size_t hashValue(const AgentStep& step)
{
    return HashBuilder{}.add(step.text).add(step.symbol).add(step.at).value();
}

size_t hashValue(const StreamLine& line)
{
    return HashBuilder{}.add(line.text).add(line.at).add(line.index).value();
}

size_t hashValue(const AgentSession& s)
{
    HashBuilder hash;
    hash.add(s.id).add(s.agent).add(s.project).add(s.cwd).add(s.title);
    hash.add(statusWord(s.status));
    hash.add(s.actionVerb).add(s.actionObject).add(s.actionSymbol).add(s.narration).add(s.attention);
    hash.add(s.startedAt).add(s.turnStartedAt).add(s.updatedAt).add(s.toolCount);
    hash.add(s.files).add(s.todos).add(s.steps).add(s.stream);
    hash.add(s.endedAt).add(s.pendingBashSince).add(s.pendingBashText).add(s.attentionCertain).add(s.usage);
    return hash.value();
}

} // namespace qv
