#pragma once

#include "app/agents/AgentControl.h"
#include "tests/support/Processes.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::test {

// The two ways of pausing: the cgroup freezer where the machine has a
// hierarchy we may write, and the stop and continue signals elsewhere.
enum class Way { freezer, signals };

std::string PrintToString(Way way);

// Control of the machine's processes the given way, keeping its records in
// the state folder under `home` (none when empty).
[[nodiscard]] AgentControl controlFor(Way way, const std::string& home = {});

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
[[nodiscard]] bool allPaused(const std::vector<int32_t>& pids);
[[nodiscard]] bool nonePaused(const std::vector<int32_t>& pids);
// Whether each process of the tree below its root has started sleep, asked of
// the kernel anew: a table holds a child between its fork and its start of
// sleep as a copy of its parent, and leaves one out while it starts it.
[[nodiscard]] bool childrenSleep(const std::vector<int32_t>& tree);
// The cgroup a pause of the root makes, frozen or not; none when absent.
[[nodiscard]] std::optional<std::string> pausedCgroup(pid_t root);

// Starts a program with the given argv[0] (an agent's name) on a pipe-less,
// detached standard input and output, optionally wanting a given process id,
// with this process's environment or the one given. The process and its
// descendants are killed when it goes.
class NamedProcess {
public:
    NamedProcess(const std::string& program, std::vector<std::string> argv, pid_t wantedPid = 0,
                 std::vector<std::string> environment = {});
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;
    ~NamedProcess();

    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

} // namespace qv::test
