#pragma once

#include "core/model/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Reads the keys of one JSON object for the state folder's strict documents:
// a required key must be present with its type; an optional key may be
// missing or null, but a value of another type spoils the document just the
// same. Any spoiled key leaves ok() false; the caller then drops the whole
// document.
class StrictObject {
public:
    explicit StrictObject(const json::Json& object) : m_object(object), m_ok(object.is_object()) {}

    [[nodiscard]] std::optional<std::string> requiredString(std::string_view key) { return required(optionalString(key)); }
    [[nodiscard]] std::optional<double> requiredNumber(std::string_view key) { return required(optionalNumber(key)); }

    [[nodiscard]] std::optional<std::string> optionalString(std::string_view key);
    [[nodiscard]] std::optional<double> optionalNumber(std::string_view key);
    [[nodiscard]] std::optional<bool> optionalBool(std::string_view key);

    // For keys whose value the caller decodes itself (an enumeration's word, a
    // nested record): marks the document spoiled.
    void fail() { m_ok = false; }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    template <typename T>
    std::optional<T> required(std::optional<T> value)
    {
        if (!value)
            m_ok = false;
        return value;
    }

    template <typename T>
    std::optional<T> typed(std::string_view key, bool (json::Json::*test)() const noexcept);

    const json::Json& m_object;
    bool m_ok;
};

} // namespace qv
