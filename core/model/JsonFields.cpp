#include "core/model/JsonFields.h"

#include <cmath>

namespace qv::json {

const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::string> stringAt(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> numberAt(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<int64_t> asInteger(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself does not fit, hence the strict upper bound.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return static_cast<int64_t>(number);
    }
    return std::nullopt;
}

std::optional<int64_t> integerAt(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    return value ? asInteger(*value) : std::nullopt;
}

std::optional<bool> boolAt(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::string compact(const Json& document)
{
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Whether no array or object in the bytes opens deeper than maxNestingDepth.
// Brackets inside strings do not count; the bytes need not be valid JSON, as
// the parser judges that afterwards.
bool withinNestingLimit(std::string_view bytes)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNestingDepth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> parse(std::string_view bytes)
{
    if (!withinNestingLimit(bytes))
        return std::nullopt;
    Json document = Json::parse(bytes, nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

} // namespace qv::json
