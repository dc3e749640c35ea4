#include "core/store/StrictJson.h"

namespace qv {

template <typename T>
std::optional<T> StrictObject::typed(std::string_view key, bool (json::Json::*test)() const noexcept)
{
    const json::Json* value = json::member(m_object, key);
    if (!value)
        return std::nullopt;
    if (!(value->*test)()) {
        m_ok = false;
        return std::nullopt;
    }
    return value->get<T>();
}

std::optional<std::string> StrictObject::optionalString(std::string_view key)
{
    return typed<std::string>(key, &json::Json::is_string);
}

std::optional<double> StrictObject::optionalNumber(std::string_view key)
{
    return typed<double>(key, &json::Json::is_number);
}

std::optional<bool> StrictObject::optionalBool(std::string_view key)
{
    return typed<bool>(key, &json::Json::is_boolean);
}

} // namespace qv
