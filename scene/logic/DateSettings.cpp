#include "scene/logic/DateSettings.h"

#include <cstdlib>

namespace qv {

std::string environmentTimeLocale()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

std::string icuLocaleName(const std::string& posixName)
{
    // Codeset and modifier ("@euro") say nothing about how dates read.
    const std::string name = posixName.substr(0, posixName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return name;
}

} // namespace qv
