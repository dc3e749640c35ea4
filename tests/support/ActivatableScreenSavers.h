#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace qv::test {

// Screen-saver services that a private bus starts on demand instead of
// running: service files for qv-fake-screensaver under each name, in a
// folder to hand to the bus. The program forwards to GNOME Shell's shield
// (FakeDesktopBus) and quits where there is none.
class ActivatableScreenSavers {
public:
    ActivatableScreenSavers(const std::string& program, const std::vector<std::string>& names);

    // The bus's service folder.
    [[nodiscard]] std::string folder() const { return m_dir / "services"; }
    // The file each start is written to.
    [[nodiscard]] std::string startsFile() const { return m_dir / "starts"; }
    // The names the bus has started so far, in order, from the starts file.
    [[nodiscard]] std::vector<std::string> started() const;
    [[nodiscard]] static std::vector<std::string> startedIn(const std::string& startsFile);

private:
    TempDir m_dir;
};

} // namespace qv::test
