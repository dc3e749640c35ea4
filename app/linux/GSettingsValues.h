#pragma once

#include <optional>
#include <string>

typedef struct _GSettings GSettings;

namespace qv::GSettingsValues {

// A desktop setting read through GSettings, or nothing when the schema is not
// installed, lacks the key or holds another type. Never aborts the program,
// as GSettings itself does on an unknown schema or key.
[[nodiscard]] std::optional<std::string> text(const char* schema, const char* key);
[[nodiscard]] std::optional<bool> flag(const char* schema, const char* key);

// The settings of the schema when it is installed and has the key, else null;
// the caller owns the reference.
[[nodiscard]] GSettings* settingsWithKey(const char* schema, const char* key);
// The key's value in settings made by settingsWithKey, as above.
[[nodiscard]] std::optional<std::string> text(GSettings* settings, const char* key);
[[nodiscard]] std::optional<bool> flag(GSettings* settings, const char* key);

} // namespace qv::GSettingsValues
