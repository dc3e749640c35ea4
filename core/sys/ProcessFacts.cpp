#include "core/sys/ProcessFacts.h"

#include "core/model/AsciiText.h"
#include "core/model/WholeNumber.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <array>

namespace qv {

std::optional<ProcStat> parseProcStat(std::string_view line)
{
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    // state, ppid, then 17 more up to the start time and 6 more up to the
    // stack's start; the fields after it are never looked at, and these are
    // taken in place, as the tick reads stat lines every second
    constexpr size_t startTimeField = 19;
    constexpr size_t stackField = 25;
    std::array<std::string_view, stackField + 1> after;
    size_t count = 0;
    // The kernel separates the fields of its lines with blanks or tabs.
    forEachWord(line.substr(close + 1), " \t\n", after.size(), [&](std::string_view field) { after[count++] = field; });
    if (count <= startTimeField || after[0].size() != 1)
        return std::nullopt;
    const auto ppid = wholeNumber<int32_t>(after[1]);
    const auto startTime = wholeNumber<uint64_t>(after[startTimeField]);
    const auto stack = count > stackField ? wholeNumber<uint64_t>(after[stackField]) : uint64_t{0};
    if (!ppid || !startTime || !stack)
        return std::nullopt;
    return ProcStat{after[0][0], *ppid, *startTime, std::string(line.substr(open + 1, close - open - 1)), *stack};
}

std::optional<ProcStat> readProcStat(int32_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto line = readKernelRecord("/proc/" + std::to_string(pid) + "/stat");
    return line ? parseProcStat(*line) : std::nullopt;
}

std::vector<std::string> splitArguments(std::string_view area)
{
    // Each argument ends in a NUL; an empty one leaves two in a row.
    std::vector<std::string> arguments;
    for (size_t start = 0; start < area.size();) {
        const size_t end = std::min(area.find('\0', start), area.size());
        arguments.emplace_back(area.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

std::optional<std::vector<std::string>> readArguments(int32_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto area = readKernelFile("/proc/" + std::to_string(pid) + "/cmdline");
    if (!area)
        return std::nullopt;
    return splitArguments(*area);
}

std::string formatProcessStamp(const ProcessStamp& stamp)
{
    return std::to_string(stamp.pid) + ":" + std::to_string(stamp.startTime);
}

std::optional<ProcessStamp> parseProcessStamp(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto pid = wholeNumber<int32_t>(text.substr(0, colon));
    const auto startTime = wholeNumber<uint64_t>(text.substr(colon + 1));
    if (!pid || *pid <= 0 || !startTime || *startTime == 0)
        return std::nullopt;
    return ProcessStamp{*pid, *startTime};
}

std::optional<ProcessStamp> stampOf(int32_t pid)
{
    const auto stat = readProcStat(pid);
    if (!stat || hasEnded(*stat))
        return std::nullopt;
    return ProcessStamp{pid, stat->startTime};
}

bool isRunning(const ProcessStamp& stamp)
{
    return stampOf(stamp.pid) == stamp;
}

} // namespace qv
