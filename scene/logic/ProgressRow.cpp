#include "scene/logic/ProgressRow.h"

#include "scene/logic/Format.h"

#include <algorithm>
#include <cmath>

namespace qv::ProgressRow {

double endTime(const AgentSession& session, double now)
{
    return session.status == AgentStatus::done ? session.endTime() : now;
}

std::string elapsedText(const AgentSession& session, double now)
{
    return Format::clock(endTime(session, now) - session.turnStartedAt);
}

std::string label(const AgentSession& session)
{
    if (auto todos = session.todoLabel())
        return std::move(*todos);
    // A working agent is live, like a broadcast; the others say their status.
    if (session.status == AgentStatus::working)
        return "live";
    return std::string(statusWord(session.status));
}

Fill fill(const AgentSession& session)
{
    if (const auto progress = session.progress())
        return {FillKind::bar, std::clamp(*progress, 0.0, 1.0)};
    if (session.status == AgentStatus::done)
        return {FillKind::bar, 1};
    if (session.status == AgentStatus::working)
        return {FillKind::shimmer, 0};
    return {};
}

double fillWidth(double width, double height, double fraction)
{
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
    return std::min(width, std::max(height, width * share));
}

} // namespace qv::ProgressRow
