#include "core/model/TokenUsage.h"

#include "core/model/Hashing.h"

#include <fmt/format.h>

namespace qv {

std::string TokenUsage::tokens(int64_t count)
{
    if (count < 1'000)
        return fmt::format("{}", count);
    if (count < 10'000)
        return fmt::format("{:.1f}k", static_cast<double>(count) / 1000.0);
    if (count < 1'000'000)
        return fmt::format("{}k", count / 1000);
    return fmt::format("{:.1f}M", static_cast<double>(count) / 1'000'000.0);
}

namespace {

std::string amountText(double cost)
{
    if (cost >= 100)
        return fmt::format("{:.0f}", cost);
    if (cost >= 0.01)
        return fmt::format("{:.2f}", cost);
    if (cost > 0)
        return "<0.01";
    return "0"; // zero, negative or not a number
}

} // namespace

std::optional<std::string> TokenUsage::costText() const
{
    if (!cost)
        return std::nullopt;
    return (costEstimated ? "~$" : "$") + amountText(*cost);
}

std::string TokenUsage::todayText() const
{
    std::string text;
    if (auto money = costText(); money && !money->ends_with("$0"))
        text = *money + " \u00b7 ";
    return text + tokens(totalTokens()) + " tokens today";
}

std::optional<std::string> TokenUsage::contextText() const
{
    if (contextLimit <= 0 || context <= 0)
        return std::nullopt;
    if (context >= contextLimit)
        return "100% context";
    // Whole-number arithmetic, so that an exact half (5,000 of 1,000,000) rounds
    // up; in 128 bits, so that no count read from a file can overflow it.
    const __int128 limit = contextLimit;
    const auto percent = static_cast<int64_t>((static_cast<__int128>(context) * 200 + limit) / (2 * limit));
    return fmt::format("{}% context", percent);
}

void TokenUsage::addCounts(const TokenUsage& other)
{
    input = addTokens(input, other.input);
    output = addTokens(output, other.output);
    cacheRead = addTokens(cacheRead, other.cacheRead);
    cacheWrite5m = addTokens(cacheWrite5m, other.cacheWrite5m);
    cacheWrite1h = addTokens(cacheWrite1h, other.cacheWrite1h);
    unpricedTokens = addTokens(unpricedTokens, other.unpricedTokens);
}

size_t hashValue(const TokenUsage& usage)
{
    return HashBuilder{}
        .add(usage.input)
        .add(usage.output)
        .add(usage.cacheRead)
        .add(usage.cacheWrite5m)
        .add(usage.cacheWrite1h)
        .add(usage.cost)
        .add(usage.costEstimated)
        .add(usage.unpricedTokens)
        .add(usage.context)
        .add(usage.contextLimit)
        .value();
}

} // namespace qv
