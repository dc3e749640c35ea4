#pragma once

#include "core/sys/Clock.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace qv {

// $XDG_CONFIG_HOME, or ~/.config when the variable is unset or not absolute.
[[nodiscard]] std::string configFolder(const std::string& home);

// The application's own settings: one JSON object in
// $XDG_CONFIG_HOME/quorvalent/settings.json, rewritten whole and atomically on
// every change. A value of another type than the reader expects reads as
// absent, so the caller's default applies; it stays in the file all the same,
// as does every key the application does not know.
//
// People edit this file by hand. One that cannot be read or parsed is never
// written over: what could be read of it (the members before the mistake) is
// used, and the first write moves the file aside, under a name of its own
// beside it, before writing the settings anew.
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

    // Stores the value and writes the file; a failed write is logged and the
    // value is kept in memory, so the next write carries it.
    void set(const std::string& key, nlohmann::json value);

    // Whether the file was there at start but could not be read whole: a key
    // missing now may have been set by the user after the point where reading
    // stopped, so its default is no safe guess of what they chose.
    [[nodiscard]] bool readPartly() const { return m_readPartly; }

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    void load();
    void save();
    [[nodiscard]] bool keepUnreadableAside();

    std::string m_path;
    const Clock& m_clock;
    nlohmann::json m_values = nlohmann::json::object();
    bool m_readPartly = false;
    // The file that could not be read still lies at m_path.
    bool m_unreadableInPlace = false;
    bool m_toldStuck = false;
};

} // namespace qv
