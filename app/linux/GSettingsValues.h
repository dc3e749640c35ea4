#pragma once

#include <optional>
#include <string>

namespace qv::GSettingsValues {

// A desktop setting read through GSettings, or nothing when the schema is not
// installed, lacks the key or holds another type. Never aborts the program,
// as GSettings itself does on an unknown schema or key.
[[nodiscard]] std::optional<std::string> text(const char* schema, const char* key);
[[nodiscard]] std::optional<bool> flag(const char* schema, const char* key);

} // namespace qv::GSettingsValues
