#include "scene/logic/ContextPill.h"

namespace qv::ContextPill {

std::optional<std::string> text(const AgentSession& session)
{
    if (!session.usage)
        return std::nullopt;
    return session.usage->contextText();
}

} // namespace qv::ContextPill
