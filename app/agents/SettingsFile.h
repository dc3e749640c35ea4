#pragma once

#include "core/model/JsonFields.h"
#include "core/store/SharedFile.h"

#include <optional>
#include <string>

namespace qv {

// Claude Code's settings file, a file of another program that the user's
// editor and Claude Code write too: read whole with its version, and written
// only over that version, so that the user keeps their link, its target's
// mode and owner, and the two safety copies beside it.
class SettingsFile {
public:
    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    [[nodiscard]] const std::string& path() const { return m_path; }

    // No bytes when there is no file. A file that exists but cannot be read is
    // no missing one: that throws std::system_error.
    [[nodiscard]] FileVersion read() const;

    // Writes the settings over the version read: false, with nothing written,
    // when the file is no longer that version. When it is written, the
    // ".quorvalent-original" copy holds the file as it was before our first
    // write over it and the ".quorvalent-backup" copy as it was before this
    // one. Throws when the settings cannot be encoded or written; the file is
    // then as it was.
    [[nodiscard]] bool write(const json::Json& settings, const FileVersion& base) const;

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
