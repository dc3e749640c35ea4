#include "tests/app/RealProcesses.h"

#include "app/agents/ProcFs.h"
#include "app/agents/ProcessTree.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::test {

namespace {

ProcTable realTable()
{
    const ProcFs procFs;
    ProcTable table;
    for (const int32_t pid : procFs.pids())
        if (const auto stat = procFs.stat(pid))
            table.push_back(Proc{pid, stat->ppid, "", "", stat->startTime, 0});
    return table;
}

// Asks the kernel to hand out the wanted id next; false when it refuses.
bool claimNextPid(pid_t wanted)
{
    std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
    lastPid << (wanted - 1);
    lastPid.flush();
    return static_cast<bool>(lastPid);
}

} // namespace

std::string PrintToString(Way way)
{
    return way == Way::freezer ? "Freezer" : "Signals";
}

AgentControl controlFor(Way way, const std::string& home)
{
    if (way == Way::freezer)
        return AgentControl(home);
    return AgentControl(ProcFs(), pidfdSignals(), std::string(), home);
}

void killTree(pid_t root)
{
    const std::optional<std::string> paused = pausedCgroup(root);
    // Stopped (or frozen) first, the root forks no more: a child forked after
    // the tree was read would be left behind, running, when the root goes.
    ::kill(root, SIGSTOP);
    (void)waitFor([&] {
        const char state = runState(root);
        return state == 'T' || state == 'Z' || state == 0 || isFrozen(root);
    });
    std::vector<int32_t> tree = processTree(root, realTable());
    std::reverse(tree.begin(), tree.end());
    for (const int32_t pid : tree)
        ::kill(pid, SIGKILL);
    if (!paused)
        return;
    // Killed processes leave the cgroup once reaped; its removal waits for that.
    const auto cgroups = writableCgroups();
    (void)waitFor([&] {
        try {
            cgroups->remove(*paused);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
}

char runState(pid_t pid)
{
    const auto stat = ProcFs().stat(pid);
    return stat ? stat->state : 0;
}

std::optional<CgroupFs> writableCgroups()
{
    auto found = CgroupFs::find();
    if (auto* cgroups = std::get_if<CgroupFs>(&found); cgroups && ::access(cgroups->mount().c_str(), W_OK) == 0)
        return std::move(*cgroups);
    return std::nullopt;
}

bool isFrozen(pid_t pid)
{
    const auto cgroups = writableCgroups();
    const auto cgroup = cgroups ? cgroups->cgroupOf(pid) : std::nullopt;
    return cgroup && cgroups->isFrozen(*cgroup);
}

bool isPaused(pid_t pid)
{
    return runState(pid) == 'T' || isFrozen(pid);
}

bool allPaused(const std::vector<int32_t>& pids)
{
    return std::all_of(pids.begin(), pids.end(), [](int32_t pid) { return isPaused(pid); });
}

bool nonePaused(const std::vector<int32_t>& pids)
{
    return std::none_of(pids.begin(), pids.end(), [](int32_t pid) { return isPaused(pid); });
}

bool childrenSleep(const std::vector<int32_t>& tree)
{
    return std::all_of(tree.begin() + std::min<ptrdiff_t>(1, std::ssize(tree)), tree.end(),
                       [](int32_t pid) { return ProcFs().commandLine(pid).value_or("").starts_with("sleep"); });
}

std::optional<std::string> pausedCgroup(pid_t root)
{
    const auto cgroups = writableCgroups();
    const auto cgroup = cgroups ? cgroups->cgroupOf(root) : std::nullopt;
    if (!cgroup)
        return std::nullopt;
    const std::string name = "quorvalent-paused-" + std::to_string(root);
    for (const std::string& candidate : {*cgroup, childCgroup(*cgroup, name), childCgroup(parentCgroup(*cgroup), name)})
        if (lastPathComponent(candidate) == name && cgroups->exists(candidate))
            return candidate;
    return std::nullopt;
}

NamedProcess::NamedProcess(const std::string& program, std::vector<std::string> argv, pid_t wantedPid,
                           std::vector<std::string> environment)
{
    if (wantedPid > 0 && !claimNextPid(wantedPid))
        throw std::runtime_error("cannot choose the next process id");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<char*> given = argumentPointers(environment);
    char** const envp = environment.empty() ? environ : given.data();
    const int rc = ::posix_spawn(&m_pid, program.c_str(), &files, nullptr, argumentPointers(argv).data(), envp);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        throw std::runtime_error("cannot start " + program);
}

NamedProcess::~NamedProcess()
{
    killTree(m_pid);
    ::waitpid(m_pid, nullptr, 0);
}

} // namespace qv::test
