#pragma once

#include "app/agents/CgroupFs.h"
#include "app/agents/ProcFs.h"
#include "app/agents/ProcTable.h"
#include "app/agents/ProcessSignals.h"
#include "core/model/AgentSession.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

// Finds the coding agents' processes, ties the feed's sessions to their root
// processes, and pauses or resumes a session's whole process tree. Used from
// one thread (the main thread): it keeps the command lines of the last table
// and the roots of the last match.
//
// A pause freezes the tree in a cgroup of its own, made inside the root's
// cgroup, where the cgroup v2 hierarchy lets it: a frozen process is not
// stopped as job control sees it, so the shell that started the agent keeps
// it in the foreground and says nothing. Where it cannot, the tree gets the
// stop and continue signals, and a shell takes its terminal back.
class AgentControl {
public:
    // How many processes of a tree a pause or resume addressed, and how many
    // of them were not signalled.
    struct Signalled {
        size_t processes = 0;
        size_t failed = 0;

        bool operator==(const Signalled&) const = default;
    };

    // The machine's processes through /proc, signalled through pidfds, and its
    // cgroup v2 hierarchy where there is one.
    AgentControl();
    // Without a hierarchy, that is with a text instead, trees get signals;
    // the text, when not empty, says why and is logged at the first pause.
    AgentControl(ProcFs procFs, std::unique_ptr<ProcessSignals> signals,
                 std::variant<CgroupFs, std::string> cgroups = std::string());

    // Every process of the machine; empty when /proc cannot be listed.
    [[nodiscard]] ProcTable table();

    // Session id → process id of that session's agent root process. Remembers
    // each root it gives, so that a later pause reaches that process only.
    [[nodiscard]] std::map<std::string, int32_t> processes(const std::vector<AgentSession>& sessions,
                                                           const ProcTable& table);

    // Stopped by a signal or frozen in its cgroup; frozen counts only for an
    // agent's process, the one pause and resume are asked about.
    [[nodiscard]] static bool isStopped(int32_t pid, const ProcTable& table);
    [[nodiscard]] static bool isRunningShell(int32_t pid, const ProcTable& table);

    // Pauses the tree of a root that the last processes() gave: frozen, or
    // stopped root first; resume thaws it, or continues it in the reverse
    // order. Call with a fresh table.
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
    // Runs `act` on the process of the row while it is held, only for our own
    // user's process, neither init nor this program, and still the process
    // the row describes; whether it ran and succeeded.
    [[nodiscard]] bool withHeld(const Proc& proc, const std::function<bool(HeldProcess&)>& act);
    [[nodiscard]] bool signalOne(const Proc& proc, int signal);
    Signalled signalTree(int32_t pid, const ProcTable& table, int signal, bool reverse);
    [[nodiscard]] bool isFrozenAgent(int32_t pid) const;

    // The freezer's way (AgentFreezing.cpp); nothing when it cannot be taken,
    // after logging why once.
    [[nodiscard]] std::optional<Signalled> freeze(int32_t pid);
    [[nodiscard]] std::optional<Signalled> thaw(int32_t pid, const ProcTable& table);
    [[nodiscard]] ProcTable bareTable() const;
    [[nodiscard]] size_t moveTreeInto(int32_t pid, const std::string& cgroup, std::set<int32_t>& within);
    void keepOnlyTree(int32_t pid, const std::string& cgroup);
    [[nodiscard]] bool moveHeld(const Proc& proc, const std::string& cgroup);
    bool moveOut(const std::string& cgroup, int32_t root);
    void moveBack(int32_t pid, const std::string& parent);
    void fallBack(const std::string& why);

    ProcFs m_procFs;
    std::unique_ptr<ProcessSignals> m_signals;
    // Read once per process and program: a later process with the same id has
    // another start time, and a process that starts another program (a shell
    // forked by the agent for a command) mostly another name, so neither keeps
    // a stale command line.
    std::map<Incarnation, Known> m_argsCache;
    std::map<int32_t, Root> m_roots;
    std::optional<CgroupFs> m_cgroups;
    std::string m_whyNoCgroups;
    std::set<std::string> m_toldFallbacks;
    // The cgroup each frozen process came from, by id and start time; one
    // frozen by an earlier run goes back to the cgroup that holds ours.
    std::map<std::pair<int32_t, uint64_t>, std::string> m_origins;
    std::string m_lastMoveError;
};

} // namespace qv
