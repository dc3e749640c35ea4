#include "tests/app/RealProcesses.h"

#include "app/agents/ProcFs.h"
#include "app/agents/ProcessTree.h"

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

void killTree(pid_t root)
{
    std::vector<int32_t> tree = processTree(root, realTable());
    std::reverse(tree.begin(), tree.end());
    for (const int32_t pid : tree)
        ::kill(pid, SIGKILL);
}

char runState(pid_t pid)
{
    const auto stat = ProcFs().stat(pid);
    return stat ? stat->state : 0;
}

NamedProcess::NamedProcess(const std::string& program, std::vector<std::string> argv, pid_t wantedPid)
{
    if (wantedPid > 0 && !claimNextPid(wantedPid))
        throw std::runtime_error("cannot choose the next process id");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const int rc = ::posix_spawn(&m_pid, program.c_str(), &files, nullptr, argumentPointers(argv).data(), environ);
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
