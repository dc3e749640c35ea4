#include "app/agents/AgentControl.h"

#include "app/agents/AgentKind.h"
#include "app/agents/ProcessTree.h"
#include "app/agents/SessionProcesses.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <csignal>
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

// Each process's stat line is read anew, as its state and parent may have
// changed; its command line and user only when the process is new.
ProcTable AgentControl::table()
{
    ProcTable rows;
    std::map<Incarnation, Known> cache;
    for (const int32_t pid : m_procFs.pids()) {
        auto stat = m_procFs.stat(pid);
        if (!stat || hasEnded(*stat))
            continue; // gone since the listing, or as good as gone
        Incarnation process{pid, stat->startTime, std::move(stat->name)};
        const Known* facts = nullptr;
        if (auto node = m_argsCache.extract(process); !node.empty())
            facts = &cache.insert(std::move(node)).position->second;
        else if (auto fresh = known(process))
            facts = &cache.emplace(std::move(process), std::move(*fresh)).first->second;
        if (!facts)
            continue;
        const bool stopped = stat->state == 'T' || stat->state == 't' || (facts->kind && isFrozenAgent(pid));
        rows.push_back(Proc{pid, stat->ppid, stopped ? "T" : "S", facts->args, stat->startTime, facts->uid});
    }
    m_argsCache = std::move(cache);
    return rows;
}

// Nothing when the process changed meanwhile, so that one program's arguments
// never go with another's start time or name.
std::optional<AgentControl::Known> AgentControl::known(const Incarnation& process) const
{
    std::string args = m_procFs.commandLine(process.pid).value_or("");
    const auto uids = m_procFs.uids(process.pid);
    const auto stat = m_procFs.stat(process.pid);
    if (!uids || !stat || stat->startTime != process.startTime || stat->name != process.name)
        return std::nullopt;
    const auto kind = agentKind(args);
    return Known{std::move(args), uids->real, kind};
}

std::map<std::string, int32_t> AgentControl::processes(const std::vector<AgentSession>& sessions,
                                                       const ProcTable& table)
{
    auto result = matchSessions(sessions, table, [this](int32_t pid) { return m_procFs.workingDirectory(pid); });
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
    if (!root || agentKind(root->args) != "Codex")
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
