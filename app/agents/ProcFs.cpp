#include "app/agents/ProcFs.h"

#include "core/model/AsciiText.h"
#include "core/model/WholeNumber.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <unistd.h>

namespace qv {

namespace {

// The kernel separates the fields of its lines with blanks or tabs.
constexpr std::string_view fieldGaps = " \t\n";

std::vector<std::string_view> fields(std::string_view text, size_t most = std::numeric_limits<size_t>::max())
{
    return splitWords(text, fieldGaps, most);
}

std::string joinedArguments(std::string_view area)
{
    std::string joined;
    bool first = true;
    while (!area.empty()) {
        const size_t end = std::min(area.find('\0'), area.size());
        if (!first)
            joined += ' ';
        joined.append(area.substr(0, end));
        first = false;
        area.remove_prefix(std::min(end + 1, area.size()));
    }
    return joined;
}

} // namespace

bool isOwnUser(const ProcUids& uids)
{
    const uid_t ours = ::getuid();
    return uids.real == ours && uids.effective == ours && uids.saved == ours;
}

double processStartedAt(uint64_t startTime)
{
    static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec sinceBoot{};
    timespec wall{};
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const auto seconds = [](const timespec& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    return seconds(wall) - (seconds(sinceBoot) - static_cast<double>(startTime) / ticksPerSecond);
}

std::vector<int32_t> ProcFs::pids() const
{
    std::vector<int32_t> list;
    for (const std::string& name : folderEntries(m_root).value_or(std::vector<std::string>{}))
        if (const auto pid = wholeNumber<int32_t>(name); pid && *pid > 0)
            list.push_back(*pid);
    // The kernel lists its processes by id; a test's tree is listed in any order.
    std::sort(list.begin(), list.end());
    return list;
}

std::optional<ProcStat> ProcFs::stat(int32_t pid) const
{
    const auto line = readKernelRecord(path(pid, "stat"));
    return line ? parseProcStat(*line) : std::nullopt;
}

std::optional<std::string> ProcFs::commandLine(int32_t pid) const
{
    const auto area = read(pid, "cmdline");
    if (!area || area->empty())
        return std::nullopt;
    return joinedArguments(*area);
}

std::optional<std::vector<std::string>> ProcFs::arguments(int32_t pid) const
{
    const auto area = read(pid, "cmdline");
    if (!area || area->empty())
        return std::nullopt;
    return splitArguments(*area);
}

std::optional<ProcUids> ProcFs::uids(int32_t pid) const
{
    const auto status = readKernelRecord(path(pid, "status"));
    if (!status)
        return std::nullopt;
    for (std::string_view rest = *status; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.starts_with("Uid:"))
            continue;
        const std::vector<std::string_view> ids = fields(line.substr(4));
        if (ids.size() < 3)
            return std::nullopt;
        const auto real = wholeNumber<uint32_t>(ids[0]);
        const auto effective = wholeNumber<uint32_t>(ids[1]);
        const auto saved = wholeNumber<uint32_t>(ids[2]);
        if (!real || !effective || !saved)
            return std::nullopt;
        return ProcUids{*real, *effective, *saved};
    }
    return std::nullopt;
}

std::optional<std::string> ProcFs::workingDirectory(int32_t pid) const
{
    return readLink(path(pid, "cwd"));
}

std::optional<std::string> ProcFs::environmentValue(int32_t pid, std::string_view name) const
{
    const std::string area = read(pid, "environ").value_or("");
    for (const std::string_view entry : splitWords(area, std::string_view("\0", 1)))
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
    return std::nullopt;
}

std::string ProcFs::path(int32_t pid, std::string_view name) const
{
    std::string path = m_root;
    path += '/';
    path += std::to_string(pid);
    path += '/';
    path += name;
    return path;
}

std::optional<std::string> ProcFs::read(int32_t pid, std::string_view name) const
{
    return readKernelFile(path(pid, name));
}

} // namespace qv
