#pragma once

#include "core/model/AgentSession.h"

#include <string>
#include <vector>

namespace qv::test {

// The moment the side layouts' tests look at the scene.
inline constexpr double sideNow = 1'700'000'000.0;

// A session of `status` with an id, agent, project and title, the rest empty.
inline AgentSession sideSession(std::string id, AgentStatus status = AgentStatus::working)
{
    AgentSession s;
    s.agent = "Claude";
    s.project = "web-" + id;
    s.title = "Title " + id;
    s.id = std::move(id);
    s.status = status;
    return s;
}

// `done` completed todos followed by `open` pending ones; the first open one
// is in progress when `current` is not empty, with that title.
inline std::vector<AgentTodo> todoList(int done, int open, const std::string& current = {})
{
    std::vector<AgentTodo> todos;
    for (int i = 0; i < done; ++i)
        todos.push_back({"done " + std::to_string(i), "completed"});
    for (int i = 0; i < open; ++i)
        todos.push_back({i == 0 && !current.empty() ? current : "open " + std::to_string(i),
                         i == 0 && !current.empty() ? "in_progress" : "pending"});
    return todos;
}

} // namespace qv::test
