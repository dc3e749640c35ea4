#include "scene/logic/DateSettings.h"

#include <cstdlib>
#include <utility>

namespace qv {

namespace {

// Set once at start-up and read on the main thread, as the clocks tick.
HourCycleReader& hourCycleReader()
{
    static HourCycleReader reader;
    return reader;
}

} // namespace

void setHourCycleReader(HourCycleReader reader)
{
    hourCycleReader() = std::move(reader);
}

DateSettings currentDateSettings()
{
    const HourCycleReader& reader = hourCycleReader();
    DateSettings settings;
    if (reader)
        settings.hourCycle = reader();
    return settings;
}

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
