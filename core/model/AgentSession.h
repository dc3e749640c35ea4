#pragma once

#include "core/model/AgentStatus.h"
#include "core/model/TokenUsage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct AgentTodo {
    std::string title;
    std::string status; // "completed", "in_progress" or "pending", as the agent words it

    bool operator==(const AgentTodo&) const = default;
};

struct AgentStep {
    std::string text;
    std::string symbol;
    double at = 0;

    bool operator==(const AgentStep&) const = default;

    // "12.0-Ran tests"
    [[nodiscard]] std::string id() const;
};

struct StreamLine {
    std::string text;
    double at = 0;
    int64_t index = 0;

    bool operator==(const StreamLine&) const = default;

    // "12.25-3"; the lyrics panel remembers lines by it.
    [[nodiscard]] std::string id() const;
};

// One session of one agent, as every part of the system sees it.
// Fields stand in the order that equality, hashing and the JSON form follow.
struct AgentSession {
    std::string id;
    std::string agent;
    std::string project;
    std::string cwd;
    std::string title;
    AgentStatus status = AgentStatus::idle;
    std::string actionVerb;
    std::string actionObject;
    std::string actionSymbol;
    std::string narration;
    std::string attention;
    double startedAt = 0;
    double turnStartedAt = 0;
    double updatedAt = 0;
    int64_t toolCount = 0;
    std::vector<std::string> files;
    std::vector<AgentTodo> todos;
    std::vector<AgentStep> steps;
    std::vector<StreamLine> stream;
    std::optional<double> endedAt;
    std::optional<double> pendingBashSince;
    std::string pendingBashText;
    bool attentionCertain = false;
    std::optional<TokenUsage> usage;

    bool operator==(const AgentSession&) const = default;

    // Completed todos over all todos; absent without todos.
    [[nodiscard]] std::optional<double> progress() const;
    // "2 of 5"; absent without todos.
    [[nodiscard]] std::optional<std::string> todoLabel() const;
    // The first todo in progress.
    [[nodiscard]] std::optional<std::string> currentTodo() const;

    // The end of a finished session: endedAt, else updatedAt.
    [[nodiscard]] double endTime() const { return endedAt.value_or(updatedAt); }
};

[[nodiscard]] size_t hashValue(const AgentTodo& todo);
[[nodiscard]] size_t hashValue(const AgentStep& step);
[[nodiscard]] size_t hashValue(const StreamLine& line);
[[nodiscard]] size_t hashValue(const AgentSession& session);

} // namespace qv

template <>
struct std::hash<qv::AgentSession> {
    size_t operator()(const qv::AgentSession& session) const { return qv::hashValue(session); }
};
template <>
struct std::hash<qv::TokenUsage> {
    size_t operator()(const qv::TokenUsage& usage) const { return qv::hashValue(usage); }
};
