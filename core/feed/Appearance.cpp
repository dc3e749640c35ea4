#include "core/feed/AgentFeed.h"

namespace qv {

void AgentFeed::refreshAppearance()
{
}

std::optional<TokenUsage> AgentFeed::todayUsageFor(const std::vector<AgentSession>&) const
{
    return std::nullopt;
}

void AgentFeed::setDemoPack(int64_t)
{
}

} // namespace qv
