#pragma once

#include "core/model/AgentSession.h"

#include <cstdint>
#include <vector>

namespace qv {

// What happened while the user was away, as the recap card shows it.
struct Recap {
    double awayFor = 0; // seconds
    std::vector<AgentSession> finished;
    std::vector<AgentSession> waiting;
    int64_t working = 0;
};

// The recap of a return: what finished while away, and of the sessions on
// screen now, those that wait for the user and the number still working.
[[nodiscard]] Recap returnRecap(double awayFor, std::vector<AgentSession> finished,
                                const std::vector<AgentSession>& present);

// The recap shown by "--show-recap": the demo sessions at clock 55, the first
// working one finished ten minutes ago, after 47 minutes away.
[[nodiscard]] Recap demoRecap(double now);

} // namespace qv
