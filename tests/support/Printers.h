#pragma once

#include "core/model/AgentSession.h"

#include <ostream>

namespace qv {

// Readable failure messages for sessions: id and status are what tell them apart.
inline void PrintTo(const AgentSession& session, std::ostream* out)
{
    *out << session.id << " (" << statusWord(session.status) << ")";
}

inline void PrintTo(const StreamLine& line, std::ostream* out)
{
    *out << "{" << line.text << ", " << line.at << ", " << line.index << "}";
}

inline void PrintTo(const AgentTodo& todo, std::ostream* out)
{
    *out << "{" << todo.title << ", " << todo.status << "}";
}

inline void PrintTo(const AgentStep& step, std::ostream* out)
{
    *out << "{" << step.text << ", " << step.symbol << ", " << step.at << "}";
}

} // namespace qv
