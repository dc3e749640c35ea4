#pragma once

#include "app/agents/ProcFs.h"
#include "app/agents/ProcTable.h"
#include "app/agents/ProcessSignals.h"
#include "core/model/AgentSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Finds the coding agents' processes, ties the feed's sessions to their root
// processes, and pauses or resumes a session's whole process tree. Used from
// one thread (the main thread): it keeps the command lines of the last table
// and the roots of the last match.
class AgentControl {
public:
    // How many processes of a tree a pause or resume addressed, and how many
    // of them were not signalled.
    struct Signalled {
        size_t processes = 0;
        size_t failed = 0;

        bool operator==(const Signalled&) const = default;
    };

    // The machine's processes through /proc, signalled through pidfds.
    AgentControl();
    AgentControl(ProcFs procFs, std::unique_ptr<ProcessSignals> signals);

    // Every process of the machine; empty when /proc cannot be listed.
    [[nodiscard]] ProcTable table();

    // Session id → process id of that session's agent root process. Remembers
    // each root it gives, so that a later pause reaches that process only.
    [[nodiscard]] std::map<std::string, int32_t> processes(const std::vector<AgentSession>& sessions,
                                                           const ProcTable& table);

    [[nodiscard]] static bool isStopped(int32_t pid, const ProcTable& table);
    [[nodiscard]] static bool isRunningShell(int32_t pid, const ProcTable& table);

    // Stops the tree of a root that the last processes() gave, root first;
    // resume continues it in the reverse order. Call with a fresh table.
    Signalled pause(int32_t pid, const ProcTable& table);
    Signalled resume(int32_t pid, const ProcTable& table);

private:
    // One process between two program starts.
    struct Incarnation {
        int32_t pid = 0;
        uint64_t startTime = 0;
        std::string name;

        auto operator<=>(const Incarnation&) const = default;
    };
    struct Known {
        std::string args;
        uint32_t uid = 0;
    };
    struct Root {
        uint64_t startTime = 0;
        std::string_view kind;
    };

    [[nodiscard]] std::optional<Known> known(const Incarnation& process) const;
    [[nodiscard]] bool isFoundRoot(int32_t pid, const ProcTable& table) const;
    [[nodiscard]] bool signalOne(const Proc& proc, int signal);
    Signalled signalTree(int32_t pid, const ProcTable& table, int signal, bool reverse);

    ProcFs m_procFs;
    std::unique_ptr<ProcessSignals> m_signals;
    // Read once per process and program: a later process with the same id has
    // another start time, and a process that starts another program (a shell
    // forked by the agent for a command) mostly another name, so neither keeps
    // a stale command line.
    std::map<Incarnation, Known> m_argsCache;
    std::map<int32_t, Root> m_roots;
};

} // namespace qv
