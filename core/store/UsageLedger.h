#pragma once

#include "core/model/AgentSession.h"
#include "core/sys/Clock.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// usage.json: the largest usage seen of every session on one local day, so
// that the day's total survives sessions leaving the readers' horizon and
// restarts of the application. The application's model is its one writer.
struct UsageLedger {
    struct Entry {
        std::string agent;
        TokenUsage usage;

        bool operator==(const Entry&) const = default;
    };

    std::string day; // "2026-03-04", local
    std::map<std::string, Entry> sessions;

    bool operator==(const UsageLedger&) const = default;

    [[nodiscard]] static std::string url(const std::string& home);
    // Today's key in the clock's calendar and time zone.
    [[nodiscard]] static std::string today(const Clock& clock);

    // The stored ledger, whatever its day; nothing when missing or undecodable.
    [[nodiscard]] static std::optional<UsageLedger> read(const std::string& home);
    // The writer's starting point: the stored ledger when it is today's, else
    // an empty one for today.
    [[nodiscard]] static UsageLedger load(const std::string& home, const std::string& today);

    // Sums of all entries; a cost only when some entry has one, estimated when
    // one of those is; no context.
    [[nodiscard]] TokenUsage total() const;

    // Folds the feed's sessions in after rolling over to `today` when the day
    // changed. Counts of an entry never go down within a day; its context
    // follows the session. True when an entry was added or replaced, which is
    // when the writer saves.
    bool update(const std::vector<AgentSession>& sessionsNow, const std::string& today);

    // Writes atomically; failures are logged and the ledger is saved again at
    // the next change.
    void save(const std::string& home) const;
};

[[nodiscard]] std::string encodeUsageLedger(const UsageLedger& ledger);
[[nodiscard]] std::optional<UsageLedger> decodeUsageLedger(std::string_view bytes);

} // namespace qv
