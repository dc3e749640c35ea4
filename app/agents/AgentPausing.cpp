// Pausing and resuming an agent's tree, by the freezer or by signals, and
// letting go of the trees nobody can resume any more.
#include "app/agents/AgentControl.h"

#include "app/agents/AgentKind.h"
#include "app/agents/ProcessTree.h"
#include "app/agents/WaitUntil.h"
#include "core/sys/ALog.h"
#include "core/sys/FileLock.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <chrono>
#include <csignal>

namespace qv {

namespace {

// A hook holds the state file's lock for a few milliseconds.
constexpr std::chrono::milliseconds hookLockBound{1000};

// The hook's lock on the state file, held while a tree is frozen or stopped:
// a hook of the tree frozen while it held the lock would keep every other
// agent's hook waiting until the resume. One frozen while it waits for the
// lock holds nothing. Nothing when no hook ever made the lock, or when a
// process kept it past the bound.
std::optional<FileLock> holdHookLock(const std::string& path)
{
    if (path.empty() || !pathExists(path))
        return std::nullopt;
    std::optional<FileLock> lock;
    if (!waitUntil([&] { return (lock = FileLock::tryAcquire(path)).has_value(); }, hookLockBound))
        ALog::control.error("Pause: {} stayed locked; pausing without it", path);
    return lock;
}

} // namespace

AgentControl::Signalled AgentControl::pause(int32_t pid, const ProcTable& table)
{
    const bool found = isFoundRoot(pid, table);
    if (found && !canPause(pid, table)) {
        ALog::control.info("Agent process {} can't be paused from here: Codex runs the turns and commands of all its "
                           "sessions in one shared daemon",
                           pid);
        return {};
    }
    const auto lock = holdHookLock(m_hookLock);
    if (found)
        m_requests.pause(rootKey(pid));
    std::optional<Signalled> result = found ? freeze(pid, table) : std::nullopt;
    if (!result)
        result = stopTree(pid, table);
    ALog::control.info("Paused agent: {} processes, {} failed", result->processes, result->failed);
    return *result;
}

AgentControl::Signalled AgentControl::resume(int32_t pid, const ProcTable& table)
{
    const bool found = isFoundRoot(pid, table);
    if (found)
        m_requests.resume(rootKey(pid), table);
    std::optional<Signalled> result = found ? thaw(pid, table) : std::nullopt;
    if (!result)
        result = continueTree(pid, table);
    ALog::control.info("Resumed agent: {} processes, {} failed", result->processes, result->failed);
    return *result;
}

std::set<int32_t> AgentControl::release(const std::set<int32_t>& shown, const ProcTable& table)
{
    std::set<int32_t> released;
    const auto keeps = [&](ProcessKey root) { return findProc(table, root) && shown.contains(root.pid); };
    const auto letGo = [&](ProcessKey root) {
        m_requests.forget(root);
        if (findProc(table, root))
            released.insert(root.pid);
    };
    const std::vector<PausedCgroups::Entry> frozen = m_ourCgroups.entries();
    for (const PausedCgroups::Entry& entry : frozen) {
        if (forgetUnlessOurs(entry)) {
            letGo(entry.root);
            continue;
        }
        if (keeps(entry.root))
            continue;
        ALog::control.info("Releasing {}: its agent has ended or no longer shows as paused", entry.cgroup);
        thawCgroup(entry.cgroup);
        letGo(entry.root);
    }
    for (auto it = m_stopped.begin(); it != m_stopped.end();) {
        const ProcessKey root = it->first;
        ++it;
        if (keeps(root))
            continue;
        ALog::control.info("Continuing the processes paused with agent process {}: it has ended or no longer shows as "
                           "paused",
                           root.pid);
        continueStopped(root);
        letGo(root);
    }
    if (!released.empty() || !frozen.empty())
        m_requests.prune(table);
    return released;
}

// The root first, then breadth first down the tree.
AgentControl::Signalled AgentControl::stopTree(int32_t pid, const ProcTable& table)
{
    if (!isFoundRoot(pid, table))
        return noneSignalled(pid, table);
    const std::vector<int32_t> ids = m_requests.reach(pid, table);
    std::vector<ProcessKey>& stopped = m_stopped[rootKey(pid)];
    Signalled result{ids.size(), 0};
    for (const int32_t id : ids) {
        const Proc* proc = findProc(table, id);
        if (proc && signalOne(*proc, SIGSTOP)) {
            if (std::find(stopped.begin(), stopped.end(), keyOf(*proc)) == stopped.end())
                stopped.push_back(keyOf(*proc));
        } else {
            ++result.failed;
        }
    }
    return result;
}

// The descendants first, the root last: the agent finds its children running
// when it continues. A process the pause stopped that has left the tree since
// (its parent ended) is continued too.
AgentControl::Signalled AgentControl::continueTree(int32_t pid, const ProcTable& table)
{
    if (!isFoundRoot(pid, table))
        return noneSignalled(pid, table);
    std::vector<int32_t> ids = m_requests.reach(pid, table);
    std::reverse(ids.begin(), ids.end());
    const ProcessKey root = rootKey(pid);
    if (const auto stopped = m_stopped.find(root); stopped != m_stopped.end())
        for (const ProcessKey process : stopped->second)
            if (std::find(ids.begin(), ids.end(), process.pid) == ids.end() && findProc(table, process))
                ids.insert(ids.begin(), process.pid);
    m_stopped.erase(root);
    Signalled result{ids.size(), 0};
    for (const int32_t id : ids) {
        const Proc* proc = findProc(table, id);
        if (!proc || !signalOne(*proc, SIGCONT))
            ++result.failed;
    }
    return result;
}

// A process id may have been handed to another process since the scan.
AgentControl::Signalled AgentControl::noneSignalled(int32_t pid, const ProcTable& table)
{
    const size_t processes = processTree(pid, table).size();
    ALog::control.info("Agent process {} is not the one the last scan found; nothing signalled", pid);
    return {processes, processes};
}

// Every process the root's pause stopped that is still the same process,
// whether or not its root still runs.
void AgentControl::continueStopped(ProcessKey root)
{
    const auto stopped = m_stopped.find(root);
    if (stopped == m_stopped.end())
        return;
    const ProcTable now = bareTable();
    for (auto process = stopped->second.rbegin(); process != stopped->second.rend(); ++process)
        if (const Proc* proc = findProc(now, *process))
            (void)signalOne(*proc, SIGCONT);
    m_stopped.erase(stopped);
}

void AgentControl::fallBack(const std::string& cause, const std::string& why)
{
    if (why.empty() || !m_toldFallbacks.insert(cause).second)
        return;
    ALog::control.info("Pausing agents with stop signals, which a shell sees and answers by taking its terminal "
                       "back: {}",
                       why);
}

} // namespace qv
