#include "core/model/NumberText.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qv {

std::string shortestDecimal(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (value == 0.0)
        value = 0.0;
    char buffer[400]; // fixed notation of the largest double has 309 digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace qv
