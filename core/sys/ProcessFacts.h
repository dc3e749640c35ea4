#pragma once

// What /proc tells of a process of this system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What /proc/<pid>/stat tells of a process.
struct ProcStat {
    char state = 0; // the kernel's one-letter run state
    int32_t ppid = 0;
    uint64_t startTime = 0; // clock ticks since boot
    std::string name;       // the program's name, which mostly changes when it starts another program
    // Where the program's stack begins: set anew at each program start, at a
    // random place unless randomisation is off, also for a program of the same
    // name; a fork keeps its parent's until it starts its own. 0 where the
    // kernel does not show it to us, and for a moment while a program starts.
    uint64_t stack = 0;

    bool operator==(const ProcStat&) const = default;
};

// Ended and waiting to be reaped (a zombie): it neither runs nor can be
// stopped or moved, and has no children.
[[nodiscard]] inline bool hasEnded(const ProcStat& stat)
{
    return stat.state == 'Z' || stat.state == 'X' || stat.state == 'x';
}

// The fields of a stat line: the state is the field after the last ')', since
// the program name before it may hold blanks and parentheses. A line that
// ends before the stack's start has none.
[[nodiscard]] std::optional<ProcStat> parseProcStat(std::string_view line);

// The stat of a process of this system; nothing when it is gone or unreadable.
[[nodiscard]] std::optional<ProcStat> readProcStat(int32_t pid);

// The arguments of a process's cmdline area, each ended by a NUL.
[[nodiscard]] std::vector<std::string> splitArguments(std::string_view area);

// The arguments it was started with, the program's name first; nothing when
// it is gone or unreadable, and none for a kernel thread.
[[nodiscard]] std::optional<std::vector<std::string>> readArguments(int32_t pid);

// A process told apart from any other that is given its id later: the id and
// the moment it started, in clock ticks since boot.
struct ProcessStamp {
    int32_t pid = 0;
    uint64_t startTime = 0;

    auto operator<=>(const ProcessStamp&) const = default;
};

// "<pid>:<start time>", as it travels on a command line.
[[nodiscard]] std::string formatProcessStamp(const ProcessStamp& stamp);
[[nodiscard]] std::optional<ProcessStamp> parseProcessStamp(std::string_view text);

// The stamp of a process that runs now; nothing when it is gone or has ended.
[[nodiscard]] std::optional<ProcessStamp> stampOf(int32_t pid);

// Whether the stamped process still runs: its id has not ended, nor been
// given to a process started later.
[[nodiscard]] bool isRunning(const ProcessStamp& stamp);

} // namespace qv
