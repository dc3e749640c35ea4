#include "core/readers/MessageUsages.h"

#include "core/model/ClaudePricing.h"
#include "core/model/TokenSum.h"

#include <fmt/format.h>

namespace qv::transcript {

namespace {

constexpr double secondsPerDay = 86400;

MessageTokens tokensOf(const MessageUsage& message)
{
    return MessageTokens{message.input, message.output, message.cacheRead, message.write5m, message.write1h};
}

} // namespace

bool mayCarryUsage(std::string_view line)
{
    return line.size() < usageLineLimit && containsPattern(line, usageKey) && containsPattern(line, assistantKey);
}

void MessageUsages::note(NotedUsage noted)
{
    // A control character keeps these keys apart from every identifier an agent writes.
    std::string key = noted.key ? std::move(*noted.key) : fmt::format("\x01unnamed-{}", ++m_unnamed);
    m_byKey.insert_or_assign(std::move(key), std::move(noted.usage));
}

std::optional<TokenUsage> MessageUsages::usageToday(double todayStart)
{
    if (m_byKey.empty())
        return std::nullopt;
    std::erase_if(m_byKey, [&](const auto& entry) { return entry.second.at < todayStart - secondsPerDay; });

    TokenUsage day;
    const MessageUsage* newest = nullptr;
    bool anyPriced = false;
    bool anyUnpriced = false;
    for (const auto& [key, message] : m_byKey) {
        if (!newest || message.at > newest->at)
            newest = &message;
        if (message.at < todayStart)
            continue;
        day.input = addTokens(day.input, message.input);
        day.output = addTokens(day.output, message.output);
        day.cacheRead = addTokens(day.cacheRead, message.cacheRead);
        day.cacheWrite5m = addTokens(day.cacheWrite5m, message.write5m);
        day.cacheWrite1h = addTokens(day.cacheWrite1h, message.write1h);
        const MessageTokens tokens = tokensOf(message);
        if (const auto row = ClaudePricing::entry(message.model)) {
            day.cost = day.cost.value_or(0) + ClaudePricing::messageCost(message.model, row->price, tokens);
            anyPriced = true;
        } else {
            day.unpricedTokens = addTokens(day.unpricedTokens, tokens.total());
            anyUnpriced = true;
        }
    }
    day.costEstimated = !(anyUnpriced && !anyPriced);
    if (newest) {
        day.context = tokensOf(*newest).prompt();
        if (const auto row = ClaudePricing::entry(newest->model))
            day.contextLimit = row->contextWindow;
    }
    return day;
}

} // namespace qv::transcript
