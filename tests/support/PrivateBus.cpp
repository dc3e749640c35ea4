#include "tests/support/PrivateBus.h"

#include <regex>
#include <stdexcept>

namespace qv::test {

namespace {

constexpr double startBound = 20;
constexpr double stopBound = 5;

// The address the daemon prints once it listens, alone on its line.
std::string addressIn(const std::string& output)
{
    static const std::regex line(R"((?:^|\n)(unix:[^\n]+)\n)");
    std::smatch match;
    return std::regex_search(output, match, line) ? match[1].str() : std::string();
}

} // namespace

std::string privateBusConfiguration(const std::string& socketFolder, const std::string& servicesFolder)
{
    const std::string services = servicesFolder.empty() ? "" : "  <servicedir>" + servicesFolder + "</servicedir>\n";
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + socketFolder + R"(</listen>
  <auth>EXTERNAL</auth>
)" + services + R"(  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

std::string serviceFile(const std::string& name, const std::string& command)
{
    return "[D-BUS Service]\nName=" + name + "\nExec=" + command + "\n";
}

PrivateBus::PrivateBus(const std::string& servicesFolder)
{
    m_folder.write("session.conf", privateBusConfiguration(m_folder.path(), servicesFolder));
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
