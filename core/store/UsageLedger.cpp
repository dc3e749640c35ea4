#include "core/store/UsageLedger.h"

#include "core/model/ModelJson.h"
#include "core/store/Document.h"
#include "core/store/StateFolder.h"
#include "core/store/StrictJson.h"

namespace qv {

using json::Json;

std::string encodeUsageLedger(const UsageLedger& ledger)
{
    Json sessions = Json::object();
    for (const auto& [id, entry] : ledger.sessions)
        sessions[id] = Json{{"agent", entry.agent}, {"usage", toJson(entry.usage)}};
    return json::compact(Json{{"day", ledger.day}, {"sessions", std::move(sessions)}});
}

namespace {

std::optional<UsageLedger::Entry> decodeEntry(const Json& value)
{
    StrictObject fields(value);
    auto agent = fields.requiredString("agent");
    const Json* usageValue = json::member(value, "usage");
    auto usage = usageValue ? decodeTokenUsage(*usageValue) : std::nullopt;
    if (!fields.ok() || !usage)
        return std::nullopt;
    return UsageLedger::Entry{std::move(*agent), *usage};
}

} // namespace

std::optional<UsageLedger> decodeUsageLedger(std::string_view bytes)
{
    const auto document = json::parse(bytes);
    if (!document)
        return std::nullopt;
    StrictObject fields(*document);
    auto day = fields.requiredString("day");
    const Json* sessions = json::member(*document, "sessions");
    if (!fields.ok() || !sessions || !sessions->is_object())
        return std::nullopt;
    UsageLedger ledger;
    ledger.day = std::move(*day);
    for (const auto& [id, value] : sessions->items()) {
        auto entry = decodeEntry(value);
        if (!entry)
            return std::nullopt;
        ledger.sessions.emplace(id, std::move(*entry));
    }
    return ledger;
}

std::string UsageLedger::url(const std::string& home)
{
    return Background::file(home, "usage.json");
}

std::string UsageLedger::today(const Clock& clock)
{
    return clock.localDate(clock.now()).key();
}

std::optional<UsageLedger> UsageLedger::read(const std::string& home)
{
    return readDocument(url(home), &decodeUsageLedger);
}

UsageLedger UsageLedger::load(const std::string& home, const std::string& today)
{
    if (auto ledger = read(home); ledger && ledger->day == today)
        return std::move(*ledger);
    return UsageLedger{today, {}};
}

TokenUsage UsageLedger::total() const
{
    TokenUsage sum;
    for (const auto& [id, entry] : sessions) {
        const TokenUsage& usage = entry.usage;
        sum.addCounts(usage);
        if (usage.cost) {
            sum.cost = sum.cost.value_or(0) + *usage.cost;
            sum.costEstimated = sum.costEstimated || usage.costEstimated;
        }
    }
    return sum;
}

namespace {

// The entry a session's usage makes of an existing one, or nothing when the
// entry stays as it is.
std::optional<UsageLedger::Entry> replacement(const UsageLedger::Entry& entry, const AgentSession& session)
{
    const TokenUsage& now = *session.usage;
    const int64_t before = entry.usage.totalTokens();
    if (now.totalTokens() <= before && now.context == entry.usage.context)
        return std::nullopt;
    UsageLedger::Entry next{session.agent, now};
    if (now.totalTokens() < before) {
        // A shrunken usage (a transcript read again after truncation) keeps
        // the day's counts; only how full the context is follows the session.
        next.usage = entry.usage;
        next.usage.context = now.context;
        next.usage.contextLimit = now.contextLimit;
    }
    return next;
}

} // namespace

bool UsageLedger::update(const std::vector<AgentSession>& sessionsNow, const std::string& todayKey)
{
    if (day != todayKey) {
        day = todayKey;
        sessions.clear();
    }
    bool changed = false;
    for (const AgentSession& session : sessionsNow) {
        if (!session.usage || session.usage->totalTokens() <= 0)
            continue;
        const auto found = sessions.find(session.id);
        if (found == sessions.end()) {
            sessions.emplace(session.id, Entry{session.agent, *session.usage});
            changed = true;
        } else if (auto next = replacement(found->second, session)) {
            found->second = std::move(*next);
            changed = true;
        }
    }
    return changed;
}

void UsageLedger::save(const std::string& home) const
{
    storeDocument(home, Background::dir(home), url(home), [this] { return encodeUsageLedger(*this); }, ALog::app,
                  "the usage ledger");
}

} // namespace qv
