#pragma once

#include "app/agents/CgroupFs.h"
#include "app/agents/PauseRequests.h"
#include "app/agents/PausedCgroups.h"
#include "app/agents/ProcFs.h"
#include "app/agents/ProcTable.h"
#include "app/agents/ProcessSignals.h"
#include "app/agents/SessionRoots.h"
#include "core/model/AgentSession.h"
#include "core/store/StateFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

// Finds the coding agents' processes, ties the feed's sessions to their root
// processes, and pauses or resumes a session's whole process tree. Used from
// one thread (the main thread): it keeps the command lines of the last table,
// the roots of the last match and what it paused.
//
// A pause freezes the tree in a cgroup of its own, made inside the root's
// cgroup, where the cgroup v2 hierarchy lets it: a frozen process is not
// stopped as job control sees it, so the shell that started the agent keeps
// it in the foreground and says nothing. Where it cannot, the tree gets the
// stop and continue signals, and a shell takes its terminal back. Whatever it
// paused it can always let go again, also after a restart: see release().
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
    // cgroup v2 hierarchy where there is one. The state folder under `home`
    // keeps the cgroups made for paused trees across runs and holds the
    // hook's lock; without a home nothing is kept and no lock is taken.
    explicit AgentControl(const std::string& home = {});
    // Without a hierarchy, that is with a text instead, trees get signals;
    // the text, when not empty, says why and is logged at the first pause.
    AgentControl(ProcFs procFs, std::unique_ptr<ProcessSignals> signals,
                 std::variant<CgroupFs, std::string> cgroups = std::string(), const std::string& home = {});

    // Every live process of the machine (one that ended and waits to be
    // reaped is none), each row read now; empty when /proc cannot be listed.
    [[nodiscard]] ProcTable table();
    // The same for the tick, which asks about agents only, every second:
    // the rows of agents, of the processes below them and of processes new in
    // the last tables are read now. Any other row may be up to `sweepTables`
    // tables old in its run state and parent, and in noticing that it started
    // another program or that its id went to another process: each table reads
    // a slice of them in turn, as reading every process is most of a scan's cost.
    [[nodiscard]] ProcTable tickTable();

    // Session id → process id of that session's agent root process. Remembers
    // each root it gives, so that a later pause reaches that process only,
    // and each session's root across scans: a session whose root has ended
    // is dead (see SessionRoots) and is tied to no other process by its
    // working directory. A Claude Code session whose hook record names its
    // agent process (`hookAgents`) is that process's alone, and dead once it
    // has ended, seen by a scan before or not (see RecordedAgents). `now` is
    // the time of the scan.
    [[nodiscard]] std::map<std::string, int32_t> processes(const std::vector<AgentSession>& sessions,
                                                           const ProcTable& table,
                                                           std::optional<double> now = std::nullopt,
                                                           const HookAgents& hookAgents = {});
    // The sessions whose agent has ended, as of the last processes().
    [[nodiscard]] const std::set<std::string>& deadSessions() const { return m_deadSessions; }

    // Stopped by a signal or frozen in its cgroup; frozen counts only for an
    // agent's process, the one pause and resume are asked about.
    [[nodiscard]] static bool isStopped(int32_t pid, const ProcTable& table);
    [[nodiscard]] static bool isRunningShell(int32_t pid, const ProcTable& table,
                                             std::optional<double> startedSince = {});
    // Whether pausing the root would pause its session's work. Interactive
    // Codex runs every session's turns and commands in one shared daemon,
    // outside every other session's tree (the session that started it keeps
    // it as a child, in a session of its own, until it ends): while one runs
    // for the session's Codex home, a Codex session cannot be paused from here
    // without freezing the others. A Codex started with "--no-daemon" runs
    // them in its own tree, and can.
    [[nodiscard]] bool canPause(int32_t pid, const ProcTable& table) const;

    // Pauses the tree of a root that the last processes() gave: frozen, or
    // stopped root first; resume thaws it, or continues it in the reverse
    // order. Call with a fresh table.
    Signalled pause(int32_t pid, const ProcTable& table);
    Signalled resume(int32_t pid, const ProcTable& table);

    // Lets go of every tree this application paused whose root has gone, or
    // is none of `shown`, the roots whose sessions show as paused: their
    // processes run again and no cgroup of ours stays behind. Gives the roots
    // it let go. The tick calls it after each scan.
    std::set<int32_t> release(const std::set<int32_t>& shown, const ProcTable& table);

    // Tables between two readings of a process that tickTable() may skip.
    static constexpr int64_t sweepTables = 10;
    // Tables after its first reading in which a process is read each time: a
    // process forked by another may start its own program just after.
    static constexpr int64_t youngTables = 2;

private:
    // One process between two program starts, as the tables last read it.
    struct Known {
        // The process: a later one with the same id has another start time,
        // and a process that starts another program a stack elsewhere and
        // mostly another name. A fork keeps its parent's name and command
        // line until it starts its own program, whose name may be the same:
        // Codex starts its daemon so, and a shell a shell.
        uint64_t startTime = 0;
        std::string name;
        uint64_t stack = 0;
        std::string args;
        uint32_t uid = 0;
        std::optional<std::string_view> kind;
        int32_t ppid = 0;
        bool stopped = false;
        int64_t firstTable = 0;
        // An agent or below one at the last table.
        bool watched = false;

        [[nodiscard]] bool isSame(const ProcStat& stat) const
        {
            return stat.startTime == startTime && stat.name == name && stat.stack == stack;
        }
    };
    struct Root {
        uint64_t startTime = 0;
        std::string_view kind;
    };

    [[nodiscard]] ProcTable readTable(bool everyRow);
    [[nodiscard]] bool isDue(int32_t pid, const Known& facts) const;
    [[nodiscard]] bool isStill(int32_t pid, const Known& facts, const ProcStat& stat) const;
    [[nodiscard]] std::optional<Known> known(int32_t pid, const ProcStat& stat) const;
    void watchAgentTrees(const ProcTable& rows);
    [[nodiscard]] bool isFoundRoot(int32_t pid, const ProcTable& table) const;
    // The root the last match found under this id; only for one isFoundRoot() gave.
    [[nodiscard]] ProcessKey rootKey(int32_t pid) const { return {pid, m_roots.at(pid).startTime}; }
    // Runs `act` on the process of the row while it is held, only for our own
    // user's process, neither init nor this program, and still the process
    // the row describes; whether it ran and succeeded.
    [[nodiscard]] bool withHeld(const Proc& proc, const std::function<bool(HeldProcess&)>& act);
    [[nodiscard]] bool signalOne(const Proc& proc, int signal);
    [[nodiscard]] bool isFrozenAgent(int32_t pid) const;
    [[nodiscard]] bool runsOwnCommands(const Proc& root) const;
    [[nodiscard]] std::optional<std::string> codexHome(int32_t pid) const;

    // The signals' way (AgentPausing.cpp).
    Signalled stopTree(int32_t pid, const ProcTable& table);
    Signalled continueTree(int32_t pid, const ProcTable& table);
    [[nodiscard]] static Signalled noneSignalled(int32_t pid, const ProcTable& table);
    void continueStopped(ProcessKey root);

    // The freezer's way (AgentFreezing.cpp); nothing when it cannot be taken,
    // after logging why.
    [[nodiscard]] std::optional<Signalled> freeze(int32_t pid, const ProcTable& table);
    [[nodiscard]] std::optional<Signalled> thaw(int32_t pid, const ProcTable& table);
    void thawCgroup(const std::string& cgroup);
    void forgetGoneCgroups();
    // Forgets the record unless its cgroup is the one recorded; true when it did.
    bool forgetUnlessOurs(const PausedCgroups::Entry& entry);
    [[nodiscard]] bool isOurs(const std::string& cgroup) const;
    [[nodiscard]] std::string outsideOurs(int32_t pid);
    [[nodiscard]] std::optional<std::string> cgroupFor(int32_t pid, const std::string& from);
    [[nodiscard]] ProcTable bareTable() const;
    [[nodiscard]] std::set<int32_t> moveTreeInto(int32_t pid, const std::string& cgroup, const ProcTable& table);
    void keepOnlyTree(int32_t pid, const std::string& cgroup, const std::set<int32_t>& tree);
    [[nodiscard]] bool moveHeld(const Proc& proc, const std::string& cgroup);
    void moveBack(const std::vector<int32_t>& pids, bool rootLast, int32_t root);
    bool emptyAndRemove(const std::string& cgroup, int32_t root);
    [[nodiscard]] std::string originOf(ProcessKey process, const std::string& from) const;
    void takeOrigin(ProcessKey process, const std::string& from, PausedCgroups::Entry& into);
    void fallBack(const std::string& cause, const std::string& why);

    ProcFs m_procFs;
    std::unique_ptr<ProcessSignals> m_signals;
    // Command line and user read once per process and program, so that a
    // shell forked by the agent for a command shows its own; by process id.
    std::map<int32_t, Known> m_known;
    int64_t m_tables = 0;
    std::map<int32_t, Root> m_roots;
    SessionRoots m_sessionRoots;
    std::set<std::string> m_deadSessions;
    std::optional<CgroupFs> m_cgroups;
    std::string m_whyNoCgroups;
    std::string m_hookLock;
    std::set<std::string> m_toldFallbacks;
    PauseRequests m_requests;
    PausedCgroups m_ourCgroups;
    // The processes each root's pause stopped with signals, to be continued
    // also when the root has gone.
    std::map<ProcessKey, std::vector<ProcessKey>> m_stopped;
    std::string m_lastMoveError;
};

} // namespace qv
