#include "tests/hook/Processes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <sys/pidfd.h>
}

namespace qv::test {

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

void drain(int fd, std::string& into)
{
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            into.append(chunk, static_cast<size_t>(n));
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment)
{
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make pipes");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], 0);
    posix_spawn_file_actions_adddup2(&files, output[1], 1);
    posix_spawn_file_actions_adddup2(&files, output[1], 2);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    const int rc = ::posix_spawn(&m_pid, program.c_str(), &files, nullptr, pointers(argv).data(), pointers(envp).data());
    posix_spawn_file_actions_destroy(&files);
    ::close(input[0]);
    ::close(output[1]);
    m_input = input[1];
    m_outputPipe = output[0];
    if (rc != 0)
        throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess()
{
    if (!m_reaped && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_input >= 0)
        ::close(m_input);
    if (m_outputPipe >= 0)
        ::close(m_outputPipe);
}

void ChildProcess::send(const std::string& bytes)
{
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t n = ::write(m_input, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        rest.remove_prefix(static_cast<size_t>(n));
    }
    ::close(m_input);
    m_input = -1;
}

int ChildProcess::wait()
{
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
    drain(m_outputPipe, m_output);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
    return status;
}

bool ChildProcess::waitUpTo(double seconds, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_reaped = true;
            // Only what is already there: a helper it started may hold the pipe open.
            ::fcntl(m_outputPipe, F_SETFL, O_NONBLOCK);
            drain(m_outputPipe, m_output);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& input)
{
    ChildProcess child(program, arguments, environment);
    child.send(input);
    const int status = child.wait();
    return Finished{status, child.output()};
}

std::optional<Finished> runProgramWithin(double seconds, const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment, const std::string& input)
{
    ChildProcess child(program, arguments, environment);
    child.send(input);
    int status = 0;
    if (!child.waitUpTo(seconds, status))
        return std::nullopt;
    return Finished{status, child.output()};
}

std::vector<std::string> environmentWithHome(const std::string& home)
{
    return {"HOME=" + home, "PATH=/usr/bin:/bin"};
}

bool processEnds(pid_t pid, double seconds)
{
    const int handle = static_cast<int>(::pidfd_open(pid, 0));
    if (handle < 0)
        return errno == ESRCH;
    pollfd exited{handle, POLLIN, 0};
    const int ready = ::poll(&exited, 1, static_cast<int>(seconds * 1000));
    ::close(handle);
    return ready == 1;
}

} // namespace qv::test
