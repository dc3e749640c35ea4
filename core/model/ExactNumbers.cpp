#include "core/model/ExactNumbers.h"

#include "core/model/JsonFields.h"

#include <algorithm>
#include <cstdint>

namespace qv::json {

namespace {

// A decimal value as digits × 10^exponent, the digits without leading or
// trailing zeros: one form for every way of writing it. Zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;

    bool operator==(const Decimal&) const = default;
};

// Far beyond any exponent a double has or a document's length can shift, and
// far from overflowing.
constexpr int64_t exponentCap = int64_t{1} << 48;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view takeDigits(std::string_view& text)
{
    size_t n = 0;
    while (n < text.size() && isDigit(text[n]))
        ++n;
    const std::string_view digits = text.substr(0, n);
    text.remove_prefix(n);
    return digits;
}

// The exponent after "e", saturated at the cap.
std::optional<int64_t> takeExponent(std::string_view& text)
{
    if (text.empty() || (text[0] != 'e' && text[0] != 'E'))
        return 0;
    text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::string_view digits = takeDigits(text);
    if (digits.empty())
        return std::nullopt;
    int64_t value = 0;
    for (const char c : digits)
        value = std::min(exponentCap, value * 10 + (c - '0'));
    return negative ? -value : value;
}

std::optional<Decimal> decimal(std::string_view text)
{
    Decimal result;
    if (!text.empty() && text[0] == '-') {
        result.negative = true;
        text.remove_prefix(1);
    }
    const std::string_view whole = takeDigits(text);
    std::string_view fraction;
    if (!text.empty() && text[0] == '.') {
        text.remove_prefix(1);
        fraction = takeDigits(text);
        if (fraction.empty())
            return std::nullopt;
    }
    const std::optional<int64_t> exponent = takeExponent(text);
    if (whole.empty() || !exponent || !text.empty())
        return std::nullopt;
    std::string digits = std::string(whole) + std::string(fraction);
    int64_t shift = *exponent - static_cast<int64_t>(fraction.size());
    const size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos)
        return Decimal{}; // zero, of either sign
    shift += static_cast<int64_t>(digits.size() - last - 1);
    digits.erase(last + 1);
    digits.erase(0, digits.find_first_not_of('0'));
    result.digits = std::move(digits);
    result.exponent = shift;
    return result;
}

// Stops at the first number whose written form would differ.
class NumberCheck : public nlohmann::detail::json_sax_acceptor<Json> {
public:
    bool number_float(Json::number_float_t value, const std::string& text)
    {
        if (sameDecimalValue(text, Json(value).dump()))
            return true;
        inexact = text;
        return false;
    }

    std::optional<std::string> inexact;
};

} // namespace

bool sameDecimalValue(std::string_view a, std::string_view b)
{
    const std::optional<Decimal> first = decimal(a);
    return first && first == decimal(b);
}

std::optional<std::string> firstInexactNumber(std::string_view text)
{
    // Integers within 64 bits are kept as integers; only the rest reach
    // number_float.
    NumberCheck check;
    (void)Json::sax_parse(text.begin(), text.end(), &check);
    return check.inexact;
}

} // namespace qv::json
