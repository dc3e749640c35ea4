#include "app/agents/ProcFs.h"

#include "core/model/AsciiText.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <limits>
#include <unistd.h>

namespace qv {

namespace {

template <typename Number>
std::optional<Number> number(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The kernel separates the fields of its lines with blanks or tabs.
constexpr std::string_view fieldGaps = " \t\n";

std::vector<std::string_view> fields(std::string_view text, size_t most = std::numeric_limits<size_t>::max())
{
    return splitWords(text, fieldGaps, most);
}

// The first fields of a kernel line, as fields() splits them, into `into`,
// with nothing allocated: how many there were, at most its size.
template <size_t N>
size_t takeFields(std::string_view text, std::array<std::string_view, N>& into)
{
    size_t count = 0;
    return forEachWord(text, fieldGaps, N, [&](std::string_view field) { into[count++] = field; });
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
    const size_t count = takeFields(line.substr(close + 1), after);
    if (count <= startTimeField || after[0].size() != 1)
        return std::nullopt;
    const auto ppid = number<int32_t>(after[1]);
    const auto startTime = number<uint64_t>(after[startTimeField]);
    const auto stack = count > stackField ? number<uint64_t>(after[stackField]) : uint64_t{0};
    if (!ppid || !startTime || !stack)
        return std::nullopt;
    return ProcStat{after[0][0], *ppid, *startTime, std::string(line.substr(open + 1, close - open - 1)), *stack};
}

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
        if (const auto pid = number<int32_t>(name); pid && *pid > 0)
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
    std::vector<std::string> list;
    for (std::string_view rest = *area; !rest.empty();) {
        const size_t end = std::min(rest.find('\0'), rest.size());
        list.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return list;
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
        const auto real = number<uint32_t>(ids[0]);
        const auto effective = number<uint32_t>(ids[1]);
        const auto saved = number<uint32_t>(ids[2]);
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
