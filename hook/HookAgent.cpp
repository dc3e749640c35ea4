#include "hook/HookAgent.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unistd.h>

namespace qv {

namespace {

// A hook command passes through a shell or two on its way from the agent.
constexpr int deepestWalk = 8;

constexpr std::array<std::string_view, 9> shells = {"sh", "dash", "bash", "zsh", "ksh", "mksh", "ash", "fish", "busybox"};

bool isShell(std::string_view name)
{
    if (name.starts_with('-')) // a login shell
        name.remove_prefix(1);
    return std::find(shells.begin(), shells.end(), name) != shells.end();
}

// An option cluster such as "-c" or "-lc", before the first operand.
bool hasCommandOption(const std::vector<std::string>& arguments)
{
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-')
            return false;
        if (argument[1] != '-' && argument.find('c') != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

bool isCommandShell(const std::string& name, const std::vector<std::string>& arguments)
{
    return isShell(name) && hasCommandOption(arguments);
}

std::optional<ProcessStamp> hookAgent(int32_t parent, const ProcessLookup& lookup)
{
    int32_t pid = parent;
    for (int depth = 0; depth < deepestWalk && pid > 1; ++depth) {
        const auto stat = lookup.stat(pid);
        if (!stat || hasEnded(*stat))
            return std::nullopt;
        const auto arguments = lookup.arguments(pid);
        if (!arguments)
            return std::nullopt;
        if (!isCommandShell(stat->name, *arguments))
            return ProcessStamp{pid, stat->startTime};
        pid = stat->ppid;
    }
    return std::nullopt;
}

std::optional<ProcessStamp> agentOfThisHook()
{
    return hookAgent(static_cast<int32_t>(::getppid()), {readProcStat, readArguments});
}

} // namespace qv
