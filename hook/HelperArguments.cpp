#include "hook/HelperArguments.h"

#include "hook/awake/HelperOptions.h"

namespace qv {

namespace {

std::string option(char letter)
{
    return std::string{'-', letter};
}

} // namespace

std::vector<std::string> helperArguments(const std::string& program, const std::string& flags, int seconds,
                                         const std::string& statePath, const std::vector<ProcessStamp>& follows)
{
    std::vector<std::string> arguments = {program, "-" + flags, option(HelperOptions::seconds), std::to_string(seconds),
                                          option(HelperOptions::sessions), statePath};
    for (const ProcessStamp& agent : follows) {
        arguments.push_back(option(HelperOptions::follow));
        arguments.push_back(formatProcessStamp(agent));
    }
    return arguments;
}

std::vector<ProcessStamp> followedBy(const std::vector<std::string>& arguments)
{
    std::vector<ProcessStamp> follows;
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != option(HelperOptions::follow))
            continue;
        if (const auto stamp = parseProcessStamp(arguments[++i]))
            follows.push_back(*stamp);
    }
    return follows;
}

} // namespace qv
