#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace qv::bench {

// A state document of `count` sessions shaped like a busy day's: steps,
// todos, edited files and a narration in every record. Sessions whose index
// is below `working` are working, the others done.
inline nlohmann::json stateDocument(int count, int working, double now)
{
    nlohmann::json sessions = nlohmann::json::object();
    for (int i = 0; i < count; ++i) {
        const std::string id = "5f0c3a1e-" + std::to_string(1000 + i) + "-4c1b-9d3e-7a2b6c8d9e0f";
        nlohmann::json steps = nlohmann::json::array();
        for (int k = 0; k < 8; ++k)
            steps.push_back({{"text", "Editing file" + std::to_string(k) + ".cpp"}, {"symbol", "pencil"}, {"at", now - k}});
        nlohmann::json todos = nlohmann::json::array();
        for (int k = 0; k < 5; ++k)
            todos.push_back({{"title", "Step " + std::to_string(k) + " of the plan"}, {"status", k < 2 ? "completed" : "pending"}});
        sessions[id] = {
            {"id", id}, {"agent", "Claude"}, {"project", "project" + std::to_string(i)},
            {"title", "Refactor the storage layer and add tests"}, {"status", i < working ? "working" : "done"},
            {"startedAt", now - 3600}, {"turnStartedAt", now - 600}, {"updatedAt", now - 5},
            {"toolCount", 42}, {"files", {"/home/me/src/project/src/a.cpp", "/home/me/src/project/src/b.cpp"}},
            {"todos", todos}, {"steps", steps}, {"actionVerb", "Editing"}, {"actionObject", "a.cpp"},
            {"actionSymbol", "pencil"}, {"attention", ""},
            {"narration", "I changed the storage layer so that every write goes through one place, and added tests."},
        };
    }
    return {{"sessions", sessions}};
}

} // namespace qv::bench
