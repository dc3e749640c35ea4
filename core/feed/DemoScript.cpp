#include "core/feed/DemoScript.h"

#include <algorithm>
#include <cmath>

namespace qv::DemoScript {

namespace {

// The demo clock advances one unit every two seconds; these set how often
// each agent moves on.
constexpr int64_t unitsPerTodo = 6;
constexpr int64_t unitsPerReplyGroup = 4;
constexpr int64_t firstShownGroups = 2;
constexpr double replyGroupSpacing = 25;
constexpr int64_t toolCountBase = 12;
constexpr int64_t finishedToolCount = 52;
constexpr int64_t askCycle = 60;
constexpr int64_t askFrom = 50;

// value mod count taken non-negative; nothing for an empty list, which a
// script may have (a script without todos must not divide by zero).
std::optional<size_t> positionIn(int64_t value, size_t count)
{
    if (count == 0)
        return std::nullopt;
    const auto n = static_cast<int64_t>(count);
    return static_cast<size_t>((value % n + n) % n);
}

std::vector<AgentTodo> todoList(const Script& script, int64_t phase)
{
    const bool done = script.status == AgentStatus::done;
    const auto k = done ? std::optional(script.todos.size()) : positionIn(phase / unitsPerTodo, script.todos.size());
    std::vector<AgentTodo> todos;
    for (size_t i = 0; i < script.todos.size(); ++i) {
        const char* state = i < *k ? "completed" : i == *k ? "in_progress" : "pending";
        todos.push_back(AgentTodo{script.todos[i], state});
    }
    return todos;
}

std::vector<StreamLine> streamLines(const Script& script, int64_t phase, double now)
{
    const size_t groups = script.replies.size();
    size_t shown = groups;
    if (script.status != AgentStatus::done) {
        if (const auto cycled = positionIn(phase / unitsPerReplyGroup, groups))
            shown = std::min(*cycled + static_cast<size_t>(firstShownGroups), groups);
    }
    std::vector<StreamLine> lines;
    for (size_t x = 0; x < shown; ++x) {
        // The newest shown group is 25 s old, each earlier one 25 s older.
        const double at = now - replyGroupSpacing * static_cast<double>(shown - x);
        const auto& group = script.replies[x];
        for (size_t index = 0; index < group.size(); ++index)
            lines.push_back(StreamLine{group[index], at, static_cast<int64_t>(index)});
    }
    return lines;
}

AgentSession scriptedSession(const Script& script, size_t position, int64_t t, double now)
{
    const int64_t phase = t + 2 * static_cast<int64_t>(position);
    const bool done = script.status == AgentStatus::done;
    AgentSession session;
    session.id = script.id;
    session.agent = script.agent;
    session.project = script.project;
    session.title = script.title;
    session.status = script.status;
    if (const auto beat = positionIn(phase, script.beats.size())) {
        const Beat& current = script.beats[*beat];
        session.actionSymbol = current.symbol;
        if (!done) {
            session.actionVerb = current.verb;
            session.actionObject = current.object;
        }
    }
    session.startedAt = now - script.startedAgo;
    session.turnStartedAt = now - script.turnAgo;
    session.updatedAt = done ? now - script.turnAgo / 3 : now;
    session.toolCount = done ? finishedToolCount : phase + toolCountBase;
    session.todos = todoList(script, phase);
    session.stream = streamLines(script, phase, now);
    if (done)
        session.endedAt = session.updatedAt;

    // Tested on the clock, not the phase, so the question comes at the same
    // moment whatever the script's position.
    if (script.ask && (script.ask->always || *positionIn(t, askCycle) >= askFrom)) {
        session.status = AgentStatus::waiting;
        session.actionVerb = script.ask->verb;
        session.actionObject = script.ask->object;
        session.actionSymbol = "hand.raised";
        session.attention = script.ask->attention;
    }
    return session;
}

} // namespace

const Pack& pack(int64_t)
{
    return mixed();
}

std::vector<AgentSession> sessions(double clock, int64_t packIndex, double now)
{
    return sessions(pack(packIndex), clock, now);
}

std::vector<AgentSession> sessions(const Pack& chosen, double clock, double now)
{
    const auto t = static_cast<int64_t>(std::trunc(clock));
    std::vector<AgentSession> list;
    list.reserve(chosen.scripts.size());
    for (size_t i = 0; i < chosen.scripts.size(); ++i)
        list.push_back(scriptedSession(chosen.scripts[i], i, t, now));
    return list;
}

TokenUsage usage(std::string_view id)
{
    uint32_t h = 0;
    for (const char byte : id)
        h = (h * 31 + static_cast<unsigned char>(byte)) % 65536;
    TokenUsage result;
    result.context = 180000 + static_cast<int64_t>(h % 61) * 10000;
    result.contextLimit = 1000000;
    return result;
}

const TokenUsage& todayUsage()
{
    static const TokenUsage day{
        .input = 412'000,
        .output = 286'000,
        .cacheRead = 3'940'000,
        .cacheWrite5m = 518'000,
        .cacheWrite1h = 0,
        .cost = 6.42,
        .costEstimated = true,
        .unpricedTokens = 0,
        .context = 0,
        .contextLimit = 0,
    };
    return day;
}

} // namespace qv::DemoScript
