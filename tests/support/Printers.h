#pragma once

#include "core/model/AgentSession.h"

#include <ostream>

namespace qv {

// Readable failure messages for sessions: id and status are what tell them apart.
inline void PrintTo(const AgentSession& session, std::ostream* out)
{
    *out << session.id << " (" << statusWord(session.status) << ")";
}

} // namespace qv
