#include "tests/support/Processes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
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
    const int rc = ::posix_spawn(&m_pid, program.c_str(), &files, nullptr, argumentPointers(argv).data(), argumentPointers(envp).data());
    posix_spawn_file_actions_destroy(&files);
    ::close(input[0]);
    ::close(output[1]);
    if (rc != 0) {
        ::close(input[1]);
        ::close(output[0]);
        throw std::runtime_error("cannot start " + program);
    }
    m_input = input[1];
    m_outputPipe = output[0];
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
    while (m_outputPipe >= 0)
        readOutput(-1);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
    return status;
}

bool ChildProcess::waitUpTo(double seconds, int& status)
{
    const auto deadline = deadlineAfter(seconds);
    while (Clock::now() < deadline) {
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_reaped = true;
            readAvailableOutput();
            return true;
        }
        readOutput(10);
    }
    return false;
}

bool ChildProcess::terminate(double seconds, int& status)
{
    ::kill(m_pid, SIGTERM);
    return waitUpTo(seconds, status);
}

bool ChildProcess::waitForOutput(std::string_view text, double seconds)
{
    return waitForOutput([text](const std::string& output) { return output.find(text) != std::string::npos; },
                         seconds);
}

bool ChildProcess::waitForOutput(const std::function<bool(const std::string&)>& complete, double seconds)
{
    const auto deadline = deadlineAfter(seconds);
    while (!complete(m_output)) {
        if (m_outputPipe < 0 || Clock::now() >= deadline)
            return false;
        readOutput(std::min(millisecondsUntil(deadline), 100));
    }
    return true;
}

size_t ChildProcess::readOutput(int milliseconds)
{
    if (m_outputPipe < 0) {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return 0;
    }
    pollfd readable{m_outputPipe, POLLIN, 0};
    const int ready = ::poll(&readable, 1, milliseconds);
    if (ready <= 0)
        return 0; // nothing within the time, or a signal: the caller asks again
    char chunk[4096];
    const ssize_t n = ::read(m_outputPipe, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
        return 0;
    if (n <= 0) {
        ::close(m_outputPipe);
        m_outputPipe = -1;
        return 0;
    }
    m_output.append(chunk, static_cast<size_t>(n));
    return static_cast<size_t>(n);
}

void ChildProcess::readAvailableOutput()
{
    while (m_outputPipe >= 0 && readOutput(0) > 0) {
    }
}

Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& input)
{
    ChildProcess child(program, arguments, environment);
    child.send(input);
    const int status = child.wait();
    return Finished{status, child.output()};
}

int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

namespace {

std::vector<std::string> argumentsOf(const std::string& pid)
{
    std::ifstream file("/proc/" + pid + "/cmdline");
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

} // namespace

std::vector<PictureHelperProcess> pictureHelpersOf(pid_t application)
{
    std::vector<PictureHelperProcess> helpers;
    const std::string parent = std::to_string(application);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::vector<std::string> arguments = argumentsOf(name);
        const auto told = std::find(arguments.begin(), arguments.end(), "-p");
        if (arguments.empty() || arguments[0] != "quorvalent-picture" || told == arguments.end() ||
            std::next(told) == arguments.end() || *std::next(told) != parent)
            continue;
        helpers.push_back({std::stoi(name), std::find(arguments.begin(), arguments.end(), "-b") != arguments.end()});
    }
    return helpers;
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

std::vector<char*> argumentPointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

bool waitFor(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = deadlineAfter(seconds);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace qv::test
