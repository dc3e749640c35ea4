#include "core/feed/AgentFeed.h"

#include "core/feed/DemoScript.h"
#include "core/store/UsageLedger.h"

namespace qv {

std::optional<TokenUsage> AgentFeed::today(const std::vector<AgentSession>& sessions, const std::string& home,
                                           const Clock& clock)
{
    // Only a ledger of today counts; the feed never writes it.
    UsageLedger ledger{UsageLedger::today(clock), {}};
    if (auto stored = UsageLedger::read(home); stored && stored->day == ledger.day)
        ledger = std::move(*stored);
    for (const AgentSession& session : sessions) {
        if (!session.usage)
            continue;
        const int64_t tokens = session.usage->totalTokens();
        const auto found = ledger.sessions.find(session.id);
        if (found == ledger.sessions.end()) {
            if (tokens >= 1)
                ledger.sessions.emplace(session.id, UsageLedger::Entry{session.agent, *session.usage});
        } else if (found->second.usage.totalTokens() < tokens) {
            found->second = UsageLedger::Entry{session.agent, *session.usage};
        }
    }
    const TokenUsage total = ledger.total();
    if (total.totalTokens() < 1)
        return std::nullopt;
    return total;
}

std::optional<TokenUsage> AgentFeed::todayUsageFor(const std::vector<AgentSession>& raw) const
{
    if (m_isDemo)
        return DemoScript::todayUsage();
    return today(raw, home(), *m_env.clock);
}

} // namespace qv
