#include "core/model/ClaudePricing.h"
#include "core/model/WholeNumber.h"
#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/OpenCodeSessions.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace qv::OpenCode {

namespace {

// total() sums in floating point, where sum() fails the whole query when
// whole numbers pass the 64-bit range; count() then stops at its end.
constexpr std::string_view sums =
    "select count(*), total(json_extract(data, '$.tokens.input')), total(json_extract(data, '$.tokens.output')),\n"
    "  total(json_extract(data, '$.tokens.reasoning')), total(json_extract(data, '$.tokens.cache.read')),\n"
    "  total(json_extract(data, '$.tokens.cache.write')), total(json_extract(data, '$.cost'))\n";

// The prompt size of a message, null when any of its three counts is missing.
constexpr std::string_view promptSize =
    "select json_extract(data, '$.tokens.input') + json_extract(data, '$.tokens.cache.read')\n"
    "         + json_extract(data, '$.tokens.cache.write'),\n";

// Both schemas keep the same token counts and cost in each assistant
// message's data; they differ in the table, in how a message tells its role
// and order, and in where it names its model.
struct UsageQueries {
    // Today's assistant messages of the session and of the sub-agent sessions
    // it started. Rows whose data is not JSON are left out rather than
    // failing the sum.
    std::string totals;
    // The prompt size and model of the session's own newest assistant
    // message that carries token counts.
    std::string context;
};

const UsageQueries& newerSchema()
{
    static const UsageQueries queries{
        fmt::format("{}from session_message where "
                    "session_id in (select id from session_v2 where id = ?1 or parent_id = ?1)"
                    " and type = 'assistant' and time_created >= ?2 and json_valid(data)",
                    sums),
        fmt::format("{}  json_extract(data, '$.model.id')\n"
                    "from session_message where session_id = ?1 and type = 'assistant'\n"
                    "  and case when json_valid(data) then json_extract(data, '$.tokens.input') end is not null\n"
                    "order by seq desc limit 1",
                    promptSize),
    };
    return queries;
}

// The older schema's messages carry their role in their data, name their
// model under "modelID" and have no sequence number: the newest is the last
// created, and of two created in the same millisecond the greater id, which
// OpenCode gives in ascending order.
const UsageQueries& olderSchema()
{
    static const UsageQueries queries{
        fmt::format("{}from message where "
                    "session_id in (select id from session where id = ?1 or parent_id = ?1)"
                    " and time_created >= ?2"
                    " and case when json_valid(data) then json_extract(data, '$.role') end = 'assistant'",
                    sums),
        fmt::format("{}  json_extract(data, '$.modelID')\n"
                    "from message where session_id = ?1\n"
                    "  and case when json_valid(data) then json_extract(data, '$.role') end = 'assistant'\n"
                    "  and case when json_valid(data) then json_extract(data, '$.tokens.input') end is not null\n"
                    "order by time_created desc, id desc limit 1",
                    promptSize),
    };
    return queries;
}

// Truncates toward zero; sums beyond 64 bits do not occur in OpenCode's data
// but must not overflow if they did.
int64_t count(double number)
{
    if (!std::isfinite(number))
        return 0;
    return truncatedInt64(number);
}

int64_t count(const sqlite::Value& value)
{
    return count(value.asNumber());
}

std::optional<TokenUsage> usage(OpenCodeDatabase& database, const UsageQueries& queries, const std::string& id,
                                double todayStart)
{
    const auto totals = database.rows(queries.totals, {sqlite::Value::text(id), sqlite::Value::number(todayStart * 1000)});
    const auto context = database.rows(queries.context, {sqlite::Value::text(id)});
    if (totals.empty())
        return std::nullopt;
    const auto& sums = totals.front();
    const double messages = cell(sums, 0).asNumber();
    if (messages <= 0 && context.empty())
        return std::nullopt;
    TokenUsage usage;
    usage.input = count(cell(sums, 1));
    usage.output = count(cell(sums, 2).asNumber() + cell(sums, 3).asNumber());
    usage.cacheRead = count(cell(sums, 4));
    usage.cacheWrite5m = count(cell(sums, 5));
    if (messages > 0)
        usage.cost = cell(sums, 6).asNumber();
    if (!context.empty()) {
        usage.context = count(cell(context.front(), 0));
        if (const auto entry = ClaudePricing::entry(cell(context.front(), 1).asText()))
            usage.contextLimit = entry->contextWindow;
    }
    return usage;
}

} // namespace

std::optional<TokenUsage> usageV1(OpenCodeDatabase& database, const std::string& id, double todayStart)
{
    return usage(database, olderSchema(), id, todayStart);
}

std::optional<TokenUsage> usageV2(OpenCodeDatabase& database, const std::string& id, double todayStart)
{
    return usage(database, newerSchema(), id, todayStart);
}

} // namespace qv::OpenCode
