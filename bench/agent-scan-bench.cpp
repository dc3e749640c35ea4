// The one-second tick's process scan, as the model runs it while a session is
// live: the process table, the sessions tied to their agents, which of them
// are paused and which run a shell command. Measured in a process namespace of
// its own (root only), so that /proc holds exactly the processes asked for:
// six agents with a shell command each, and sleeping processes up to N. Each
// count is measured with the tick's table and with one that reads every row.
//   agent-scan-bench [--processes N]... [--rounds R]
#include "app/agents/AgentControl.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int agents = 6;

std::string sessionId(int agent)
{
    return fmt::format("5ca40000-0000-4000-8000-{:012x}", agent);
}

void spawn(const std::string& program, std::vector<std::string> argv)
{
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, pointers.data(), environ) != 0)
        throw std::runtime_error("cannot start " + program);
}

// Six agents, each a shell running a command, and sleepers for the rest.
void startProcesses(int processes)
{
    for (int agent = 0; agent < agents; ++agent)
        spawn("/bin/bash", {"claude", "-c", "sleep 600 & wait", "--resume", sessionId(agent)});
    for (int i = 2 * agents + 1; i < processes; ++i)
        spawn("/bin/sleep", {"sleep", "600"});
}

size_t processCount()
{
    return qv::ProcFs().pids().size();
}

double cpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Scan {
    double wall = 0; // milliseconds
    double cpu = 0;  // milliseconds
};

// What the tick asks: the table, the roots, stopped or not, running a shell;
// from the tick's table, or from one that reads every row (as a pause does).
Scan scanOnce(qv::AgentControl& control, const std::vector<qv::AgentSession>& sessions, bool everyRow)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    const qv::ProcTable table = everyRow ? control.table() : control.tickTable();
    const auto pids = control.processes(sessions, table);
    size_t answers = 0;
    for (const auto& [id, pid] : pids)
        answers += qv::AgentControl::isStopped(pid, table) + qv::AgentControl::isRunningShell(pid, table);
    if (pids.size() != agents)
        throw std::runtime_error(fmt::format("found {} agents of {} ({})", pids.size(), agents, answers));
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            (cpuSeconds() - cpuStart) * 1000};
}

std::string summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return fmt::format("median {:7.3f} ms  p90 {:7.3f} ms", values[values.size() / 2], values[values.size() * 9 / 10]);
}

void measure(int processes, int rounds)
{
    startProcesses(processes);
    while (processCount() < static_cast<size_t>(processes))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<qv::AgentSession> sessions;
    for (int agent = 0; agent < agents; ++agent) {
        qv::AgentSession session;
        session.id = sessionId(agent);
        session.agent = "Claude";
        sessions.push_back(std::move(session));
    }

    for (const bool everyRow : {false, true}) {
        qv::AgentControl control;
        const Scan first = scanOnce(control, sessions, everyRow);
        std::vector<double> wall, cpu;
        for (int round = 0; round < rounds; ++round) {
            const Scan scan = scanOnce(control, sessions, everyRow);
            wall.push_back(scan.wall);
            cpu.push_back(scan.cpu);
        }
        fmt::print("{:5} processes  {}  first scan {:7.3f} ms  then wall {}  cpu {}\n", processCount(),
                   everyRow ? "every row " : "tick table", first.wall, summary(wall), summary(cpu));
    }
    std::fflush(stdout); // the namespace's first process ends with _exit
}

// The first process of a new process namespace, with /proc of its own; its
// end ends every process it started.
int inNamespace(int processes, int rounds)
{
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", 0, nullptr) != 0) {
        fmt::print(stderr, "cannot mount /proc of the namespace: {}\n", std::strerror(errno));
        return 1;
    }
    try {
        measure(processes, rounds);
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
    return 0;
}

int inNewNamespace(int processes, int rounds)
{
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
        fmt::print(stderr, "cannot make a process namespace (run as root): {}\n", std::strerror(errno));
        return 1;
    }
    const pid_t first = ::fork();
    if (first == 0)
        ::_exit(inNamespace(processes, rounds));
    int status = 0;
    ::waitpid(first, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    int rounds = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--processes") == 0)
            counts.push_back(std::stoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::stoi(argv[i + 1]);
    }
    if (counts.empty())
        counts = {100, 1000};
    fmt::print("the tick's process scan, {} rounds each, six agents with a command each\n", rounds);
    std::fflush(stdout);
    for (const int processes : counts) {
        const pid_t runner = ::fork();
        if (runner == 0)
            ::_exit(inNewNamespace(processes, rounds));
        int status = 0;
        ::waitpid(runner, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
}
