#pragma once

#include "core/model/TokenSum.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// Token counts and money of one session today, or of a whole day.
struct TokenUsage {
    int64_t input = 0;
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t cacheWrite5m = 0;
    int64_t cacheWrite1h = 0;
    std::optional<double> cost;
    bool costEstimated = false;
    int64_t unpricedTokens = 0;
    int64_t context = 0;
    int64_t contextLimit = 0;

    bool operator==(const TokenUsage&) const = default;

    // input + output + cacheRead + both cache writes; unpricedTokens and
    // context are not counts of use.
    [[nodiscard]] int64_t totalTokens() const
    {
        return sumTokens({input, output, cacheRead, cacheWrite5m, cacheWrite1h});
    }

    // Adds the other usage's five counts and unpricedTokens to these; cost
    // and context are left to the caller.
    void addCounts(const TokenUsage& other);

    [[nodiscard]] std::optional<std::string> costText() const;
    [[nodiscard]] std::string todayText() const;
    [[nodiscard]] std::optional<std::string> contextText() const;

    // A compact count: 999, 1.2k, 12k, 5.2M.
    [[nodiscard]] static std::string tokens(int64_t count);
};

[[nodiscard]] size_t hashValue(const TokenUsage& usage);

} // namespace qv
