#include "tests/support/ActivatableScreenSavers.h"

#include "core/sys/Files.h"
#include "tests/support/PrivateBus.h"

#include <sstream>
#include <system_error>

namespace qv::test {

ActivatableScreenSavers::ActivatableScreenSavers(const std::string& program, const std::vector<std::string>& names)
{
    m_dir.makeFolder("services");
    for (const std::string& name : names)
        m_dir.write("services/" + name + ".service", serviceFile(name, program + " " + name + " " + startsFile()));
}

std::vector<std::string> ActivatableScreenSavers::started() const
{
    return startedIn(startsFile());
}

std::vector<std::string> ActivatableScreenSavers::startedIn(const std::string& startsFile)
{
    std::vector<std::string> names;
    std::string text;
    try {
        text = readWholeFile(startsFile);
    } catch (const std::system_error&) {
        return names; // nothing started yet
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

} // namespace qv::test
