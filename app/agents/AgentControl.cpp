#include "app/agents/AgentControl.h"

#include "app/agents/AgentKind.h"
#include "app/agents/ProcessTree.h"
#include "app/agents/RecordedAgents.h"
#include "app/agents/SessionProcesses.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <csignal>
#include <set>
#include <unistd.h>

namespace qv {

AgentControl::AgentControl(const std::string& home) : AgentControl(ProcFs(), pidfdSignals(), CgroupFs::find(), home) {}

AgentControl::AgentControl(ProcFs procFs, std::unique_ptr<ProcessSignals> signals,
                           std::variant<CgroupFs, std::string> cgroups, const std::string& home)
    : m_procFs(std::move(procFs)), m_signals(std::move(signals)),
      m_hookLock(home.empty() ? std::string() : Background::file(home, ".lock")), m_ourCgroups(home)
{
    if (auto* found = std::get_if<CgroupFs>(&cgroups))
        m_cgroups.emplace(std::move(*found));
    else
        m_whyNoCgroups = std::get<std::string>(cgroups);
    // Trees an earlier run froze are paused as far as this run goes.
    forgetGoneCgroups();
    for (const PausedCgroups::Entry& entry : m_ourCgroups.entries())
        m_requests.pause(entry.root);
}

ProcTable AgentControl::table()
{
    return readTable(true);
}

ProcTable AgentControl::tickTable()
{
    return readTable(false);
}

// A process's stat line tells its state, its parent and whether it is still
// the process and the program read before; its command line and user are read
// only when either is new.
ProcTable AgentControl::readTable(bool everyRow)
{
    ++m_tables;
    ProcTable rows;
    std::map<int32_t, Known> next;
    for (const int32_t pid : m_procFs.pids()) {
        auto old = m_known.extract(pid);
        Known* facts = nullptr;
        if (!old.empty() && !everyRow && !isDue(pid, old.mapped())) {
            facts = &next.insert(std::move(old)).position->second;
        } else {
            const auto stat = m_procFs.stat(pid);
            if (!stat || hasEnded(*stat))
                continue; // gone since the listing, or as good as gone
            if (!old.empty() && isStill(pid, old.mapped(), *stat))
                facts = &next.insert(std::move(old)).position->second;
            else if (auto fresh = known(pid, *stat))
                facts = &next.emplace(pid, std::move(*fresh)).first->second;
            else if (!old.empty())
                // Starting a program this very moment: as last read until the
                // next table, rather than left out of a pause.
                facts = &next.insert(std::move(old)).position->second;
            else
                continue;
            facts->ppid = stat->ppid;
            facts->stopped = stat->state == 'T' || stat->state == 't' || (facts->kind && isFrozenAgent(pid));
        }
        rows.push_back(Proc{pid, facts->ppid, facts->stopped ? "T" : "S", facts->args, facts->startTime, facts->uid});
    }
    m_known = std::move(next);
    watchAgentTrees(rows);
    return rows;
}

// The slices of the sweep go by process id, which spreads the processes
// evenly enough.
bool AgentControl::isDue(int32_t pid, const Known& facts) const
{
    return facts.watched || m_tables - facts.firstTable <= youngTables || pid % sweepTables == m_tables % sweepTables;
}

// The kernel hides where the stack begins from a process's own user too once
// its program has made itself undumpable (as hardened programs do): a program
// of the same name started by a fork then shows nowhere in the stat line, and
// such a process of ours is told by its command line, read again each time.
bool AgentControl::isStill(int32_t pid, const Known& facts, const ProcStat& stat) const
{
    if (!facts.isSame(stat))
        return false;
    if (stat.stack != 0 || facts.uid != ::getuid())
        return true;
    return m_procFs.commandLine(pid).value_or("") == facts.args;
}

// Nothing when the process changed meanwhile, so that one program's arguments
// never go with another's start time or name.
std::optional<AgentControl::Known> AgentControl::known(int32_t pid, const ProcStat& stat) const
{
    std::string args = m_procFs.commandLine(pid).value_or("");
    const auto uids = m_procFs.uids(pid);
    const auto again = m_procFs.stat(pid);
    if (!uids || !again || again->startTime != stat.startTime || again->name != stat.name || again->stack != stat.stack)
        return std::nullopt;
    const auto kind = agentKind(args);
    return Known{.startTime = stat.startTime,
                 .name = stat.name,
                 .stack = stat.stack,
                 .args = std::move(args),
                 .uid = uids->real,
                 .kind = kind,
                 .firstTable = m_tables};
}

// The tick asks about agents' trees only: a process joins one as a new
// process, so these are read every time and the others in turn.
void AgentControl::watchAgentTrees(const ProcTable& rows)
{
    std::vector<int32_t> agents;
    for (const Proc& proc : rows)
        if (m_known.at(proc.pid).kind)
            agents.push_back(proc.pid);
    const std::set<int32_t> watched = treesOf(agents, rows);
    for (auto& [pid, facts] : m_known)
        facts.watched = watched.contains(pid);
}

std::map<std::string, int32_t> AgentControl::processes(const std::vector<AgentSession>& sessions,
                                                       const ProcTable& table, std::optional<double> now,
                                                       const HookAgents& hookAgents)
{
    const RecordedAgents recorded = recordedAgents(sessions, hookAgents, table);
    std::vector<AgentSession> tieable = m_sessionRoots.tieable(sessions, table, now);
    std::erase_if(tieable, [&](const AgentSession& session) { return recorded.recorded.contains(session.id); });
    auto result = matchSessions(tieable, table, [this](int32_t pid) { return m_procFs.workingDirectory(pid); },
                                recorded.named);
    tieRecorded(result, recorded);
    m_sessionRoots.remember(result, table);
    m_deadSessions = m_sessionRoots.dead();
    // A process carrying the session's id on its command line has taken it up again.
    for (const std::string& id : recorded.ended)
        if (!result.contains(id))
            m_deadSessions.insert(id);
    m_roots.clear();
    for (const auto& [id, pid] : result)
        if (const Proc* proc = findProc(table, pid))
            if (const auto kind = agentKind(proc->args))
                m_roots[pid] = Root{proc->startTime, *kind};
    return result;
}

bool AgentControl::isStopped(int32_t pid, const ProcTable& table)
{
    return qv::isStopped(pid, table);
}

bool AgentControl::isRunningShell(int32_t pid, const ProcTable& table, std::optional<double> startedSince)
{
    return qv::isRunningShell(pid, table, startedSince);
}

bool AgentControl::canPause(int32_t pid, const ProcTable& table) const
{
    const Proc* root = findProc(table, pid);
    if (!root || agentKind(root->args) != "Codex" || runsOwnCommands(*root))
        return true;
    // A home that cannot be read may be the same.
    const auto home = codexHome(pid);
    return std::none_of(table.begin(), table.end(), [&](const Proc& proc) {
        if (proc.uid != root->uid || !isCodexDaemon(proc.args))
            return false;
        const auto served = codexHome(proc.pid);
        return !home || !served || served == home;
    });
}

// A Codex started without the daemon, whatever daemon runs beside it. The
// arguments are read one by one, and only of the process the row describes:
// a prompt may speak of "--no-daemon" too. Most command lines name no daemon
// at all and need no second read.
bool AgentControl::runsOwnCommands(const Proc& root) const
{
    if (root.args.find("daemon") == std::string::npos)
        return false;
    const auto arguments = m_procFs.arguments(root.pid);
    const auto stat = m_procFs.stat(root.pid);
    return arguments && stat && stat->startTime == root.startTime && runsWithoutCodexDaemon(*arguments);
}

// Where Codex keeps its sessions and its daemon: CODEX_HOME, else ~/.codex.
std::optional<std::string> AgentControl::codexHome(int32_t pid) const
{
    if (auto home = m_procFs.environmentValue(pid, "CODEX_HOME"))
        return home;
    if (const auto home = m_procFs.environmentValue(pid, "HOME"))
        return joinPath(*home, ".codex");
    return std::nullopt;
}

// A frozen process sleeps as far as its run state goes: its cgroup tells.
bool AgentControl::isFrozenAgent(int32_t pid) const
{
    if (!m_cgroups)
        return false;
    const auto cgroup = m_cgroups->cgroupOf(pid);
    return cgroup && m_cgroups->isFrozen(*cgroup);
}

// A process id may have been handed to another process since the scan.
bool AgentControl::isFoundRoot(int32_t pid, const ProcTable& table) const
{
    const auto root = m_roots.find(pid);
    const Proc* proc = root != m_roots.end() ? findProc(table, {pid, root->second.startTime}) : nullptr;
    return proc && agentKind(proc->args) == root->second.kind;
}

bool AgentControl::withHeld(const Proc& proc, const std::function<bool(HeldProcess&)>& act)
{
    if (proc.pid < 2 || proc.pid == ::getpid() || proc.uid != ::getuid())
        return false;
    const std::unique_ptr<HeldProcess> held = m_signals->hold(proc.pid);
    if (!held)
        return false;
    const auto stat = m_procFs.stat(proc.pid);
    const auto uids = m_procFs.uids(proc.pid);
    // Alive after the reads: then they describe the held process.
    if (!held->alive() || !stat || hasEnded(*stat) || stat->startTime != proc.startTime || !uids || !isOwnUser(*uids))
        return false;
    return act(*held);
}

bool AgentControl::signalOne(const Proc& proc, int signal)
{
    return withHeld(proc, [signal](HeldProcess& held) { return held.send(signal); });
}

} // namespace qv
