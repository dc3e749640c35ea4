#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

// GNOME's desktop schemas as far as the application reads them, with their
// real types (clock-format is GNOME's enum of "24h" and "12h"), for GSettings
// of a test's own.
extern const char* const gnomeDesktopSchemas;
inline constexpr const char* gnomeInterfaceSchema = "org.gnome.desktop.interface";
inline constexpr const char* gnomeA11ySchema = "org.gnome.desktop.a11y.interface";

// Compiles the schemas into the folder's "schemas"; false when
// glib-compile-schemas fails.
[[nodiscard]] bool compileSchemas(const TempDir& folder, std::string_view schemasXml);

// This process's GSettings: GNOME's schemas above and a backend in memory, so
// that nothing reaches the user's settings. GSettings finds its schemas once
// per process, so the first use sets them up before anything asks and they
// stay for the process.
class OwnGSettings {
public:
    static OwnGSettings& instance();

    // Writes a key as the desktop's settings panel or `gsettings set` would.
    void setText(const char* schema, const char* key, const std::string& value);
    void setFlag(const char* schema, const char* key, bool on);
    // Back to the schema's default: one key, or every key of every schema.
    void reset(const char* schema, const char* key);
    void resetAll();

private:
    OwnGSettings();

    TempDir m_folder;
};

// The environment of a child process whose GSettings sees only the schemas
// compiled into the folder (none when it holds none) and keeps its values in
// memory: the system's schemas are out of its reach.
[[nodiscard]] std::vector<std::string> ownSchemasEnvironment(const TempDir& folder);

} // namespace qv::test
