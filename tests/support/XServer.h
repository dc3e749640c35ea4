#pragma once

#include "tests/support/Processes.h"

#include <string>
#include <vector>

namespace qv::test {

// An X server of a test's own (Xvfb) on the first free display, so that
// windows can be shown where there is no desktop and never on the user's.
class XServer {
public:
    // Throws when the server does not come up. The screen is "WxHxDepth";
    // `options` go to Xvfb as well ("-extension", "MIT-SHM" to go without).
    explicit XServer(const std::string& screen = "1280x800x24", const std::vector<std::string>& options = {});
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // ":N", for DISPLAY.
    [[nodiscard]] const std::string& display() const { return m_display; }
    // The server's process, for measuring what drawing costs it.
    [[nodiscard]] pid_t pid() const { return m_server.pid(); }
    // The titles of the top-level windows mapped on the screen now.
    [[nodiscard]] std::vector<std::string> shownWindowTitles() const;
    // Whether a window with this title is mapped. Qt appends the application's
    // display name to a title that differs from it ("Title — App"); that
    // counts as the same title.
    [[nodiscard]] bool shows(const std::string& title) const;

private:
    ChildProcess m_server;
    std::string m_display;
};

} // namespace qv::test
