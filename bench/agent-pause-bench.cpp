// Pause and resume of an agent's tree of processes, as the pause action does
// them (a fresh table, then the pause), with the cgroup freezer and with stop
// and continue signals. With --zombie, one process of the tree is a zombie:
// a child that ended and that its parent never waits for.
//   agent-pause-bench [--processes N] [--rounds R] [--zombie]
#include "app/agents/AgentControl.h"
#include "app/agents/ProcessTree.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string sessionId = "be4c0000-0000-4000-8000-000000000001";

pid_t startAgent(int processes, bool zombie)
{
    // The subshell ends up as a sleep whose short-lived child is never reaped.
    const std::string sleepers =
        fmt::format("for i in $(seq {}); do sleep 600 & done; wait", processes - (zombie ? 3 : 1));
    const std::string script = zombie ? "(sleep 0.01 & exec sleep 600) & " + sleepers : sleepers;
    std::vector<std::string> argv{"claude", "-c", script, "--resume", sessionId};
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/bash", nullptr, nullptr, pointers.data(), environ) != 0)
        throw std::runtime_error("cannot start the agent");
    return pid;
}

void stopAgent(pid_t root)
{
    qv::AgentControl control(qv::ProcFs(), qv::pidfdSignals(), std::string());
    std::vector<int32_t> tree = qv::processTree(root, control.table());
    std::reverse(tree.begin(), tree.end());
    for (const int32_t pid : tree)
        ::kill(pid, SIGKILL);
    ::waitpid(root, nullptr, 0);
}

// Every process of the tree as the kernel lists it, zombies included.
size_t treeSize(pid_t root)
{
    const qv::ProcFs procFs;
    qv::ProcTable table;
    for (const int32_t pid : procFs.pids())
        if (const auto stat = procFs.stat(pid))
            table.push_back(qv::Proc{pid, stat->ppid, "", "", stat->startTime, 0});
    return qv::processTree(root, table).size();
}

double milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

struct Times {
    std::vector<double> table, pause, resume;
};

std::string summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return fmt::format("median {:7.2f} ms  max {:7.2f} ms", values[values.size() / 2], values.back());
}

Times measure(qv::AgentControl& control, pid_t root, int rounds)
{
    Times times;
    for (int round = 0; round < rounds; ++round) {
        (void)control.processes({}, control.table());
        auto start = Clock::now();
        const qv::ProcTable table = control.table();
        times.table.push_back(milliseconds(Clock::now() - start));
        start = Clock::now();
        control.pause(root, table);
        times.pause.push_back(milliseconds(Clock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const qv::ProcTable again = control.table();
        start = Clock::now();
        control.resume(root, again);
        times.resume.push_back(milliseconds(Clock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    int processes = 50;
    int rounds = 20;
    bool zombie = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zombie") == 0)
            zombie = true;
        else if (std::strcmp(argv[i], "--processes") == 0 && i + 1 < argc)
            processes = std::stoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::stoi(argv[++i]);
    }
    const pid_t root = startAgent(processes, zombie);
    qv::AgentControl frozen;
    qv::AgentControl signalled(qv::ProcFs(), qv::pidfdSignals(), std::string());
    while (treeSize(root) < static_cast<size_t>(processes))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fmt::print("a tree of {} processes{}, {} rounds each\n", treeSize(root), zombie ? ", one a zombie" : "", rounds);
    for (auto& [name, control] : {std::pair<const char*, qv::AgentControl*>{"freezer", &frozen},
                                  std::pair<const char*, qv::AgentControl*>{"signals", &signalled}}) {
        const Times times = measure(*control, root, rounds);
        fmt::print("{:8} table  {}\n", name, summary(times.table));
        fmt::print("{:8} pause  {}\n", name, summary(times.pause));
        fmt::print("{:8} resume {}\n", name, summary(times.resume));
    }
    stopAgent(root);
}
