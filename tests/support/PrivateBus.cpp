#include "tests/support/PrivateBus.h"

#include <regex>
#include <stdexcept>

namespace qv::test {

namespace {

constexpr double startBound = 20;
constexpr double stopBound = 5;

std::string configuration(const std::string& socketFolder)
{
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + socketFolder + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

// The address the daemon prints once it listens, alone on its line.
std::string addressIn(const std::string& output)
{
    static const std::regex line(R"((?:^|\n)(unix:[^\n]+)\n)");
    std::smatch match;
    return std::regex_search(output, match, line) ? match[1].str() : std::string();
}

} // namespace

PrivateBus::PrivateBus()
{
    m_folder.write("session.conf", configuration(m_folder.path()));
    m_daemon.emplace("/usr/bin/dbus-daemon",
                     std::vector<std::string>{"--config-file=" + (m_folder / "session.conf"), "--nofork",
                                              "--print-address=1"},
                     std::vector<std::string>{"PATH=/usr/bin:/bin"});
    const bool ready =
        m_daemon->waitForOutput([](const std::string& output) { return !addressIn(output).empty(); }, startBound);
    if (!ready)
        throw std::runtime_error("dbus-daemon did not start: " + m_daemon->output());
    m_address = addressIn(m_daemon->output());
}

PrivateBus::~PrivateBus()
{
    int status = 0;
    (void)m_daemon->terminate(stopBound, status);
}

} // namespace qv::test
