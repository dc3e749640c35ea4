#include "app/agents/ProcessTree.h"

#include "app/agents/ProcFs.h"

#include <algorithm>
#include <map>
#include <set>
#include <unistd.h>

namespace qv {

std::vector<int32_t> processTree(int32_t pid, const ProcTable& table)
{
    return processTree(pid, table, [](const Proc&) { return false; });
}

namespace {

using Children = std::map<int32_t, std::vector<int32_t>>;

// Appends the descendants of the queue's processes to it, breadth first. One
// table's parent links form a tree; the visited set guards against a table
// that says otherwise.
std::set<int32_t> walkDown(std::vector<int32_t>& queue, const Children& children)
{
    std::set<int32_t> visited(queue.begin(), queue.end());
    for (size_t next = 0; next < queue.size(); ++next) {
        const auto found = children.find(queue[next]);
        if (found == children.end())
            continue;
        for (const int32_t child : found->second)
            if (visited.insert(child).second)
                queue.push_back(child);
    }
    return visited;
}

} // namespace

std::vector<int32_t> processTree(int32_t pid, const ProcTable& table, const std::function<bool(const Proc&)>& leaveOut)
{
    Children children;
    for (const Proc& proc : table)
        if (proc.pid == pid || !leaveOut(proc))
            children[proc.ppid].push_back(proc.pid);
    std::vector<int32_t> queue{pid};
    (void)walkDown(queue, children);
    const int32_t self = ::getpid();
    std::erase_if(queue, [self](int32_t id) { return id < 2 || id == self; });
    return queue;
}

std::set<int32_t> treesOf(const std::vector<int32_t>& roots, const ProcTable& table)
{
    if (roots.empty())
        return {};
    Children children;
    for (const Proc& proc : table)
        children[proc.ppid].push_back(proc.pid);
    std::vector<int32_t> queue = roots;
    return walkDown(queue, children);
}

bool isStopped(int32_t pid, const ProcTable& table)
{
    const Proc* proc = findProc(table, pid);
    return proc && proc->stat.starts_with('T');
}

bool isRunningShell(int32_t pid, const ProcTable& table, std::optional<double> startedSince)
{
    // The kernel counts start times in ticks of 10 ms; the session's clock
    // reads the command's call from the agent's own record.
    constexpr double slack = 0.5;
    const std::vector<int32_t> ids = processTree(pid, table);
    const std::set<int32_t> tree(ids.begin(), ids.end());
    return std::any_of(table.begin(), table.end(), [&](const Proc& proc) {
        return tree.contains(proc.pid) && proc.args.find("/.claude/shell-snapshots/") != std::string::npos &&
               (!startedSince || processStartedAt(proc.startTime) >= *startedSince - slack);
    });
}

} // namespace qv
