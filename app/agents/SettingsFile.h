#pragma once

#include "core/model/JsonFields.h"

#include <optional>
#include <string>

namespace qv {

// Claude Code's settings file, a file of another program: read as raw bytes
// for the unchanged-bytes check, and written so that the user keeps their
// link, its target's mode and owner, and the two safety copies beside it.
class SettingsFile {
public:
    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Nothing when there is no file. A file that exists but cannot be read is
    // no missing one: that throws std::system_error.
    [[nodiscard]] std::optional<std::string> rawBytes() const;

    // Writes the settings over the file whose bytes were read last: the
    // ".quorvalent-original" copy once, the ".quorvalent-backup" copy every
    // time, then the new file. Throws when the settings cannot be encoded or
    // written; the file is then as it was.
    void write(const json::Json& settings, const std::optional<std::string>& currentBytes) const;

private:
    std::string m_path;
};

// The settings object of the bytes: nothing for no file, an empty object for a
// file of blanks only. Throws HookError (unreadableSettings) for bytes that are
// not a JSON object, or one nested too deeply to be edited safely.
[[nodiscard]] std::optional<json::Json> parseSettings(const std::optional<std::string>& bytes);

// Pretty-printed, keys sorted, "/" not escaped, ending in a line break.
[[nodiscard]] std::string encodeSettings(const json::Json& settings);

} // namespace qv
