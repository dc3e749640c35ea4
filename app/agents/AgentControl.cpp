#include "app/agents/AgentControl.h"

#include "app/agents/AgentKind.h"
#include "app/agents/ProcessTree.h"
#include "app/agents/SessionProcesses.h"
#include "core/sys/ALog.h"

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace qv {

namespace {

bool isOurs(const ProcUids& uids)
{
    const uid_t ours = ::getuid();
    return uids.real == ours && uids.effective == ours && uids.saved == ours;
}

} // namespace

AgentControl::AgentControl() : AgentControl(ProcFs(), pidfdSignals(), CgroupFs::find()) {}

AgentControl::AgentControl(ProcFs procFs, std::unique_ptr<ProcessSignals> signals,
                           std::variant<CgroupFs, std::string> cgroups)
    : m_procFs(std::move(procFs)), m_signals(std::move(signals))
{
    if (auto* found = std::get_if<CgroupFs>(&cgroups))
        m_cgroups.emplace(std::move(*found));
    else
        m_whyNoCgroups = std::get<std::string>(cgroups);
}

// Each process's stat line is read anew, as its state and parent may have
// changed; its command line and user only when the process is new.
ProcTable AgentControl::table()
{
    ProcTable rows;
    std::map<Incarnation, Known> cache;
    for (const int32_t pid : m_procFs.pids()) {
        auto stat = m_procFs.stat(pid);
        if (!stat)
            continue; // gone since the listing
        Incarnation process{pid, stat->startTime, std::move(stat->name)};
        const Known* facts = nullptr;
        if (auto node = m_argsCache.extract(process); !node.empty())
            facts = &cache.insert(std::move(node)).position->second;
        else if (auto fresh = known(process))
            facts = &cache.emplace(std::move(process), std::move(*fresh)).first->second;
        if (!facts)
            continue;
        const bool stopped = stat->state == 'T' || stat->state == 't' || (agentKind(facts->args) && isFrozenAgent(pid));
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
    return Known{std::move(args), uids->real};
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

bool AgentControl::isRunningShell(int32_t pid, const ProcTable& table)
{
    return qv::isRunningShell(pid, table);
}

// A frozen process sleeps as far as its run state goes: its cgroup tells.
bool AgentControl::isFrozenAgent(int32_t pid) const
{
    if (!m_cgroups)
        return false;
    const auto cgroup = m_cgroups->cgroupOf(pid);
    return cgroup && m_cgroups->isFrozen(*cgroup);
}

AgentControl::Signalled AgentControl::pause(int32_t pid, const ProcTable& table)
{
    std::optional<Signalled> result = isFoundRoot(pid, table) ? freeze(pid) : std::nullopt;
    if (!result)
        result = signalTree(pid, table, SIGSTOP, false);
    ALog::control.info("Paused agent: {} processes, {} failed", result->processes, result->failed);
    return *result;
}

AgentControl::Signalled AgentControl::resume(int32_t pid, const ProcTable& table)
{
    std::optional<Signalled> result = isFoundRoot(pid, table) ? thaw(pid, table) : std::nullopt;
    // The descendants first: the agent finds its children running when it continues.
    if (!result)
        result = signalTree(pid, table, SIGCONT, true);
    ALog::control.info("Resumed agent: {} processes, {} failed", result->processes, result->failed);
    return *result;
}

AgentControl::Signalled AgentControl::signalTree(int32_t pid, const ProcTable& table, int signal, bool reverse)
{
    std::vector<int32_t> ids = processTree(pid, table);
    if (reverse)
        std::reverse(ids.begin(), ids.end());
    Signalled result{ids.size(), 0};
    if (!isFoundRoot(pid, table)) {
        ALog::control.info("Agent process {} is not the one the last scan found; nothing signalled", pid);
        result.failed = ids.size();
        return result;
    }
    for (const int32_t id : ids) {
        const Proc* proc = findProc(table, id);
        if (!proc || !signalOne(*proc, signal))
            ++result.failed;
    }
    return result;
}

// A process id may have been handed to another process since the scan.
bool AgentControl::isFoundRoot(int32_t pid, const ProcTable& table) const
{
    const auto root = m_roots.find(pid);
    const Proc* proc = findProc(table, pid);
    return root != m_roots.end() && proc && proc->startTime == root->second.startTime &&
           agentKind(proc->args) == root->second.kind;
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
    if (!held->alive() || !stat || stat->startTime != proc.startTime || !uids || !isOurs(*uids))
        return false;
    return act(*held);
}

bool AgentControl::signalOne(const Proc& proc, int signal)
{
    return withHeld(proc, [signal](HeldProcess& held) { return held.send(signal); });
}

} // namespace qv
