#include "tests/support/XServer.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace qv::test {

namespace {

constexpr double startBound = 20;
constexpr double stopBound = 5;

// xwininfo prints titles in the locale's encoding; titles are UTF-8.
const std::vector<std::string> queryEnvironment{"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};

// The display number Xvfb writes on its descriptor once it accepts clients:
// the one line made only of digits among its warnings.
std::string displayNumberIn(const std::string& output)
{
    static const std::regex line(R"((?:^|\n)(\d+)\n)");
    std::smatch match;
    return std::regex_search(output, match, line) ? match[1].str() : std::string();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Finished query(const std::string& display, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"-display", display});
    return runProgram("/usr/bin/xwininfo", arguments, queryEnvironment);
}

bool isViewable(const std::string& display, const std::string& window)
{
    // A window that went away since the listing fails the query: not shown.
    const Finished run = query(display, {"-id", window});
    return exitCode(run.status) == 0 && run.output.find("Map State: IsViewable") != std::string::npos;
}

std::vector<std::string> argumentsFor(const std::string& screen, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

} // namespace

XServer::XServer(const std::string& screen, const std::vector<std::string>& options)
    : m_server("/usr/bin/Xvfb", argumentsFor(screen, options), {"PATH=/usr/bin:/bin"})
{
    const bool ready = m_server.waitForOutput([](const std::string& output) { return !displayNumberIn(output).empty(); },
                                              startBound);
    if (!ready)
        throw std::runtime_error("Xvfb did not start: " + m_server.output());
    m_display = ":" + displayNumberIn(m_server.output());
}

XServer::~XServer()
{
    // A terminated server removes its lock file and socket; a killed one
    // leaves them for the next server to clear.
    int status = 0;
    (void)m_server.terminate(stopBound, status);
}

std::vector<std::string> XServer::shownWindowTitles() const
{
    // Without a window manager every top-level window is a child of the root.
    static const std::regex child(R"re(^\s+(0x[0-9a-f]+) "(.*)": \()re");
    const Finished listing = query(m_display, {"-root", "-children"});
    if (exitCode(listing.status) != 0)
        throw std::runtime_error("xwininfo failed on " + m_display + ": " + listing.output);
    std::vector<std::string> titles;
    for (const std::string& line : linesOf(listing.output)) {
        std::smatch match;
        if (std::regex_search(line, match, child) && isViewable(m_display, match[1].str()))
            titles.push_back(match[2].str());
    }
    return titles;
}

bool XServer::shows(const std::string& title) const
{
    const std::vector<std::string> titles = shownWindowTitles();
    return std::any_of(titles.begin(), titles.end(), [&](const std::string& shown) {
        return shown == title || shown.starts_with(title + " \u2014 ");
    });
}

} // namespace qv::test
