#pragma once

#include "core/model/TokenSum.h"
#include "core/model/TokenUsage.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// Dollars per million tokens.
struct Price {
    double input = 0;
    double output = 0;
    double cacheRead = 0;
};

// The token counts of one message, as the pricing needs them.
struct MessageTokens {
    int64_t input = 0;
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t cacheWrite5m = 0;
    int64_t cacheWrite1h = 0;

    [[nodiscard]] int64_t prompt() const { return sumTokens({input, cacheRead, cacheWrite5m, cacheWrite1h}); }
    [[nodiscard]] int64_t total() const { return addTokens(prompt(), output); }
};

namespace ClaudePricing {

struct Entry {
    Price price;
    int64_t contextWindow = 0;
};

// Cache writes have no price of their own; they cost the input price times these.
inline constexpr double cacheWrite5mMultiplier = 1.25;
inline constexpr double cacheWrite1hMultiplier = 2.0;

// The most specific row whose prefix the lower-cased model identifier begins with.
[[nodiscard]] std::optional<Entry> entry(std::string_view model);

// Dollars for one message of a model that has a row.
[[nodiscard]] double messageCost(std::string_view model, const Price& rowPrice, const MessageTokens& tokens);

} // namespace ClaudePricing
} // namespace qv
