#pragma once

#include "core/sys/Files.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv {

// A helper program started by this process, held by a pidfd from the moment
// it starts until it is reaped: a signal sent through the pidfd reaches this
// helper or nothing, never a process that took its number after it ended.
class HelperProcess {
public:
    // Starts `program` with `input` as its standard input, `output` as its
    // standard output, standard error on /dev/null, no other descriptor of
    // ours and the default handling of every signal (the application blocks
    // the ones it waits for; the kernel's limits end a helper with signals).
    // Throws std::system_error with the cause when it cannot be started.
    [[nodiscard]] static HelperProcess start(const std::string& program, std::vector<std::string> arguments,
                                             int input, int output);

    HelperProcess(HelperProcess&& other) noexcept;
    HelperProcess& operator=(HelperProcess&&) = delete;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    // A helper not yet reaped is killed and reaped.
    ~HelperProcess();

    // The pidfd, for as long as this object lives.
    [[nodiscard]] int handle() const { return m_handle.get(); }
    // Whether it has ended by the deadline.
    [[nodiscard]] bool endsBy(std::chrono::steady_clock::time_point deadline) const;
    void kill() const;
    // Waits for its end and collects it: the wait status. Once only.
    int reap();

private:
    HelperProcess(pid_t pid, UniqueFd handle) : m_pid(pid), m_handle(std::move(handle)) {}

    pid_t m_pid = 0;
    UniqueFd m_handle;
    bool m_reaped = false;
};

// Sends the signal through the pidfd; false when the process has ended.
bool signalProcess(int handle, int signal);

} // namespace qv
