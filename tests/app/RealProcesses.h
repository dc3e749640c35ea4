#pragma once

#include "app/agents/AgentControl.h"
#include "tests/support/Processes.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::test {

// Kills a process and every descendant the table shows, the descendants first,
// and removes the cgroup a pause left them in.
void killTree(pid_t root);

// The run state letter of a real process, 0 when it cannot be read.
[[nodiscard]] char runState(pid_t pid);

// The machine's cgroup v2 hierarchy, when it has one the tests may write.
[[nodiscard]] std::optional<CgroupFs> writableCgroups();
// Whether the process is paused either way: stopped by a signal, or in a
// frozen cgroup.
[[nodiscard]] bool isPaused(pid_t pid);
[[nodiscard]] bool isFrozen(pid_t pid);
// The cgroup a pause of the root makes, frozen or not; none when absent.
[[nodiscard]] std::optional<std::string> pausedCgroup(pid_t root);

// Starts a program with the given argv[0] (an agent's name) on a pipe-less,
// detached standard input and output, optionally wanting a given process id.
// The process and its descendants are killed when it goes.
class NamedProcess {
public:
    NamedProcess(const std::string& program, std::vector<std::string> argv, pid_t wantedPid = 0);
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;
    ~NamedProcess();

    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

} // namespace qv::test
