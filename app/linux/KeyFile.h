#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A key file, as desktop entries and KDE's configuration files are written:
// groups named by one or more bracketed parts ("[Desktop Entry]",
// "[Containments][1][Wallpaper]"), keys with their values unescaped.
// Localised keys ("Name[de]") are left out; a key's flags ("Image[$e]") are
// dropped and its value kept as written, so nothing in it is expanded or run.
// A group that appears twice is one group; the later value of a key wins, as
// in KDE's own reader.
class KeyFile {
public:
    using Group = std::vector<std::string>;
    using Entries = std::map<std::string, std::string, std::less<>>;

    [[nodiscard]] static KeyFile parse(std::string_view text);

    [[nodiscard]] const std::map<Group, Entries>& groups() const { return m_groups; }
    // The key's value in the group, or nothing.
    [[nodiscard]] std::optional<std::string> value(const Group& group, std::string_view key) const;

private:
    std::map<Group, Entries> m_groups;
};

} // namespace qv
