#pragma once

#include "app/model/Services.h"

#include <string>

namespace qv {

// Starting at login through an XDG autostart entry.
class Autostart final : public LoginItem {
public:
    // `entryPath` is $XDG_CONFIG_HOME/autostart/quorvalent.desktop;
    // `executable` the program the entry starts.
    Autostart(std::string entryPath, std::string executable);

    [[nodiscard]] static std::string standardEntryPath(const std::string& home);

    // Whether the session starts the entry: it exists and is not switched off.
    [[nodiscard]] bool isEnabled() const override;
    void setEnabled(bool enabled) override;

private:
    std::string m_entryPath;
    std::string m_executable;
};

// The Exec value of a desktop entry that runs `program`, quoted as the
// desktop entry format asks.
[[nodiscard]] std::string desktopExecQuoted(const std::string& program);

} // namespace qv
