#include "app/windows/settings/PreviewCard.h"

#include <QCoreApplication>

#include <algorithm>

namespace qv::PreviewCard {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PreviewCard", text);
}

QString liveText(const std::vector<AgentSession>& sessions)
{
    const auto n = sessions.size();
    const auto waiting = std::count_if(sessions.begin(), sessions.end(),
                                       [](const AgentSession& s) { return s.status == AgentStatus::waiting; });
    // QString::arg writes numbers without the locale's digits or separators.
    QString text = n == 1 ? tr("1 agent, live") : tr("%1 agents, live").arg(n);
    if (waiting == 1)
        text += tr(" · 1 needs you");
    else if (waiting > 1)
        text += tr(" · %1 need you").arg(waiting);
    return text;
}

} // namespace

bool showsDemo(std::optional<bool> demoOverride, size_t liveSessions)
{
    return demoOverride.value_or(liveSessions == 0);
}

QString statusText(std::optional<bool> demoOverride, const std::vector<AgentSession>& liveSessions)
{
    if (!demoOverride && liveSessions.empty())
        return tr("Demo agents · nothing is running right now");
    if (demoOverride.value_or(false))
        return tr("Demo agents");
    return liveText(liveSessions);
}

} // namespace qv::PreviewCard
