#pragma once

#include "core/sys/Clock.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>

namespace qv {

// $XDG_CONFIG_HOME, or ~/.config when the variable is unset or not absolute.
[[nodiscard]] std::string configFolder(const std::string& home);

// The application's own settings: one JSON object in
// $XDG_CONFIG_HOME/quorvalent/settings.json. A value of another type than the
// reader expects reads as absent, so the caller's default applies; it stays in
// the file all the same, as does every key the application does not know.
//
// People edit this file by hand, also while the application runs. Every write
// reads the file anew and changes only the keys the application set since its
// last write, so an edit made meanwhile stays; a file that another program
// saves while it is written is read and merged again. The file is written
// through a link to its target, keeping its mode. One that cannot be read or
// parsed is never written over: what could be read of it (the members before
// the mistake) is used, and the write moves the file aside, under a name of
// its own beside it, before writing the settings anew.
class UserDefaults {
public:
    UserDefaults(std::string path, const Clock& clock);

    // $XDG_CONFIG_HOME/quorvalent/settings.json, or ~/.config/... when the
    // variable is unset or not absolute.
    [[nodiscard]] static std::string standardPath(const std::string& home);

    [[nodiscard]] std::optional<bool> boolValue(const std::string& key) const;
    [[nodiscard]] std::optional<std::string> stringValue(const std::string& key) const;
    [[nodiscard]] std::optional<double> numberValue(const std::string& key) const;
    [[nodiscard]] const nlohmann::json* value(const std::string& key) const;

    // Stores the value and writes the file; the values then are the file's.
    // A failed write is logged and the value is kept in memory, so the next
    // write carries it.
    void set(const std::string& key, nlohmann::json value);

    // Whether the file could not be read whole, at start or at a write: a key
    // missing now may have been set by the user after the point where reading
    // stopped, so its default is no safe guess of what they chose.
    [[nodiscard]] bool readPartly() const { return m_readPartly; }

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    struct Current;

    // The file as it is now, and what could be read of it: the members
    // before a mistake, and the mistake.
    [[nodiscard]] static Current read(const std::string& path);
    void load();
    void save();
    // The file at the target as it is now; moved aside first when it cannot
    // be read whole. Nothing when it cannot be moved aside.
    [[nodiscard]] std::optional<Current> current(const std::string& target);
    [[nodiscard]] bool keepAside(const std::string& target);

    std::string m_path;
    const Clock& m_clock;
    nlohmann::json m_values = nlohmann::json::object();
    // Set since the last write.
    std::set<std::string> m_unsaved;
    bool m_readPartly = false;
    bool m_toldStuck = false;
};

} // namespace qv
