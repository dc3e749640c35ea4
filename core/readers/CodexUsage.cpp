#include "core/readers/CodexUsage.h"

#include "core/model/TokenSum.h"
#include "core/sys/IsoTime.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qv::codex {

namespace {

// Lines of this length or longer are never searched: no usage line is that big,
// and a huge tool output would cost a byte search for nothing.
constexpr size_t usageLineLimit = 200'000;

constexpr std::string_view recordKey = "\"token_usage_record\"";
constexpr std::string_view countKey = "\"token_count\"";
constexpr std::string_view windowKey = "\"model_context_window\"";

// One request's counts, copied out of the parser before the next line is parsed.
struct UsageRow {
    int64_t prompt = 0; // cached tokens included
    int64_t cached = 0;
    int64_t cacheWrite = 0;
    int64_t output = 0;
};

int64_t countAt(jsonv::Element usage, std::string_view key)
{
    const auto value = jsonv::member(usage, key);
    return value ? jsonv::truncatedInteger(*value).value_or(0) : 0;
}

UsageRow rowOf(jsonv::Element usage)
{
    return UsageRow{countAt(usage, "input_tokens"), countAt(usage, "cached_input_tokens"),
                    countAt(usage, "cache_write_input_tokens"), countAt(usage, "output_tokens")};
}

std::optional<int64_t> contextWindow(jsonv::Element payload, std::optional<jsonv::Element> info)
{
    // The payload's key decides when it is there at all, even as null.
    std::optional<jsonv::Element> window = jsonv::member(payload, "model_context_window");
    if (!jsonv::hasKey(payload, "model_context_window") && info)
        window = jsonv::member(*info, "model_context_window");
    if (!window || !window->is_number())
        return std::nullopt;
    return jsonv::truncatedInteger(*window);
}

// What the walk over the lines gathers.
struct UsageState {
    std::map<std::string, UsageRow, std::less<>> records;
    std::vector<UsageRow> unkeyedRecords; // no response id: never merged with another
    std::map<int64_t, UsageRow> countEvents;
    std::optional<int64_t> lastRunningTotal; // of the newest count event taken
    std::optional<UsageRow> last;
    int64_t window = 0;

    void takeRecord(jsonv::Element record, jsonv::Element payload, bool today);
    void takeCountEvent(jsonv::Element payload, std::optional<jsonv::Element> info, bool today);
    [[nodiscard]] TokenUsage total() const;
};

void UsageState::takeRecord(jsonv::Element record, jsonv::Element payload, bool today)
{
    const auto usage = jsonv::objectAt(payload, "usage");
    if (jsonv::textAt(record, "type") != "token_usage_record" || !usage)
        return;
    last = rowOf(*usage);
    if (!today)
        return;
    if (const auto responseID = jsonv::textAt(payload, "response_id"))
        records.insert_or_assign(std::string(*responseID), *last);
    else
        unkeyedRecords.push_back(*last);
}

void UsageState::takeCountEvent(jsonv::Element payload, std::optional<jsonv::Element> info, bool today)
{
    if (jsonv::textAt(payload, "type") != "token_count" || !info)
        return;
    const auto usage = jsonv::objectAt(*info, "last_token_usage");
    if (!usage)
        return;
    int64_t runningTotal = 0;
    if (const auto totals = jsonv::objectAt(*info, "total_token_usage"))
        runningTotal = countAt(*totals, "total_tokens");
    // An event that leaves the running total where the one before left it
    // reports no new request: Codex repeats the total after local midnight,
    // and around a compaction with a zeroed last usage. Taking it would count
    // yesterday's last request again today, or put nothing in the place of a
    // real one.
    if (runningTotal == lastRunningTotal)
        return;
    lastRunningTotal = runningTotal;
    last = rowOf(*usage);
    if (today)
        countEvents.insert_or_assign(runningTotal, *last);
}

TokenUsage UsageState::total() const
{
    std::vector<UsageRow> rows;
    if (!records.empty() || !unkeyedRecords.empty()) {
        for (const auto& [key, row] : records)
            rows.push_back(row);
        rows.insert(rows.end(), unkeyedRecords.begin(), unkeyedRecords.end());
    } else {
        for (const auto& [key, row] : countEvents)
            rows.push_back(row);
    }

    TokenUsage usage;
    for (const UsageRow& row : rows) {
        usage.input = addTokens(usage.input, std::max<int64_t>(subtractTokens(row.prompt, row.cached), 0));
        usage.cacheRead = addTokens(usage.cacheRead, row.cached);
        usage.cacheWrite5m = addTokens(usage.cacheWrite5m, row.cacheWrite);
        usage.output = addTokens(usage.output, row.output);
    }
    usage.unpricedTokens = usage.totalTokens();
    usage.context = last ? last->prompt : 0;
    usage.contextLimit = window;
    return usage;
}

} // namespace

std::optional<TokenUsage> usageToday(const JsonLines& tail, double startOfToday, simdjson::dom::parser& parser)
{
    UsageState state;
    for (const std::string_view line : tail.lines) {
        if (line.size() >= usageLineLimit)
            continue;
        const bool recordMark = containsBytes(line, recordKey);
        const bool countMark = !recordMark && containsBytes(line, countKey);
        if (!recordMark && !countMark && !containsBytes(line, windowKey))
            continue;

        const auto record = parseObjectLine(parser, line);
        const auto payload = record ? jsonv::objectAt(*record, "payload") : std::nullopt;
        if (!payload)
            continue;
        const auto info = jsonv::objectAt(*payload, "info");
        if (const auto window = contextWindow(*payload, info))
            state.window = *window;

        const auto stamp = jsonv::textAt(*record, "timestamp");
        const auto at = stamp ? parseInternetDateTime(*stamp) : std::nullopt;
        const bool today = at && *at >= startOfToday;
        if (recordMark)
            state.takeRecord(*record, *payload, today);
        else if (countMark)
            state.takeCountEvent(*payload, info, today);
    }
    if (!state.last)
        return std::nullopt;
    return state.total();
}

} // namespace qv::codex
