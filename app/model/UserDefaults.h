#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace qv {

// The application's own settings: one JSON object in
// $XDG_CONFIG_HOME/quorvalent/settings.json, rewritten whole and atomically on
// every change. A value of another type than the reader expects reads as
// absent, so the caller's default applies.
// $XDG_CONFIG_HOME, or ~/.config when the variable is unset or not absolute.
[[nodiscard]] std::string configFolder(const std::string& home);

class UserDefaults {
public:
    explicit UserDefaults(std::string path);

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

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    void save() const;

    std::string m_path;
    nlohmann::json m_values = nlohmann::json::object();
};

} // namespace qv
