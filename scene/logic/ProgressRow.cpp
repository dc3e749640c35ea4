#include "scene/logic/ProgressRow.h"

#include "scene/logic/TurnProgress.h"

namespace qv::ProgressRow {

std::string label(const AgentSession& session)
{
    if (auto todos = session.todoLabel())
        return std::move(*todos);
    return std::string(TurnProgress::statusLabel(session.status));
}

} // namespace qv::ProgressRow
