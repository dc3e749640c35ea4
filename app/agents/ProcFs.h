#pragma once

#include "core/sys/ProcessFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ProcUids {
    uint32_t real = 0;
    uint32_t effective = 0;
    uint32_t saved = 0;
};

// Whether the process runs as this program's user through and through, so
// that it is ours to stop or move.
[[nodiscard]] bool isOwnUser(const ProcUids& uids);

// Reads processes from a /proc tree; tests hand it one of their own. A
// process can exit between any two reads: each read of a process that is
// gone, or that cannot be read, gives nothing.
class ProcFs {
public:
    explicit ProcFs(std::string root = "/proc") : m_root(std::move(root)) {}

    // The ids of the processes, in the order of the listing.
    [[nodiscard]] std::vector<int32_t> pids() const;
    [[nodiscard]] std::optional<ProcStat> stat(int32_t pid) const;
    // The arguments joined by single blanks; nothing when there are none.
    [[nodiscard]] std::optional<std::string> commandLine(int32_t pid) const;
    // The arguments one by one, where a blank inside one matters.
    [[nodiscard]] std::optional<std::vector<std::string>> arguments(int32_t pid) const;
    [[nodiscard]] std::optional<ProcUids> uids(int32_t pid) const;
    [[nodiscard]] std::optional<std::string> workingDirectory(int32_t pid) const;
    // The value of one variable of the process's environment as it started;
    // nothing when it has none or it cannot be read.
    [[nodiscard]] std::optional<std::string> environmentValue(int32_t pid, std::string_view name) const;

private:
    [[nodiscard]] std::string path(int32_t pid, std::string_view name) const;
    [[nodiscard]] std::optional<std::string> read(int32_t pid, std::string_view name) const;

    std::string m_root;
};

// The moment, in seconds since 1970, of a start time in clock ticks since boot,
// by the clocks of now: the wall clock may have been set since the boot.
[[nodiscard]] double processStartedAt(uint64_t startTime);

} // namespace qv
