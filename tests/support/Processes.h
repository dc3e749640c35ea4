#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qv::test {

// A program started by a test with its input on a pipe and its output
// (standard output and error together) kept.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess(); // kills and reaps a child that is still running

    [[nodiscard]] pid_t pid() const { return m_pid; }
    // Writes the bytes and closes standard input.
    void send(const std::string& bytes);
    // Waits for the exit and returns the wait status; reads what it printed.
    int wait();
    // The wait status once it exited by itself or failed to within the bound;
    // what it printed meanwhile is read as it comes, so a chatty child never
    // blocks on a full pipe.
    [[nodiscard]] bool waitUpTo(double seconds, int& status);
    // Sends SIGTERM and waits up to the bound as waitUpTo does.
    [[nodiscard]] bool terminate(double seconds, int& status);
    // Whether the output came to hold the text within the bound; false early
    // when the child closed its output without printing it.
    [[nodiscard]] bool waitForOutput(std::string_view text, double seconds);
    [[nodiscard]] bool waitForOutput(const std::function<bool(const std::string&)>& complete, double seconds);
    [[nodiscard]] const std::string& output() const { return m_output; }

private:
    // Reads what arrives within the time (-1: until something does), closing
    // the pipe at its end; the count of bytes read.
    size_t readOutput(int milliseconds);
    void readAvailableOutput();

    pid_t m_pid = -1;
    int m_input = -1;
    int m_outputPipe = -1;
    std::string m_output;
    bool m_reaped = false;
};

// Runs the program to its end with the bytes on standard input.
struct Finished {
    int status = 0;
    std::string output; // standard output and error together
};
[[nodiscard]] Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, const std::string& input = "");

// The exit code of a wait status, or -1 when the process did not exit by itself.
[[nodiscard]] int exitCode(int status);

// As runProgram, but a program still running after `seconds` is killed and
// gives nothing, so that a hang fails its test instead of stopping the suite.
[[nodiscard]] std::optional<Finished> runProgramWithin(double seconds, const std::string& program,
                                                       const std::vector<std::string>& arguments,
                                                       const std::vector<std::string>& environment,
                                                       const std::string& input = "");

// HOME and a PATH, and nothing of the test's own session (no bus addresses).
[[nodiscard]] std::vector<std::string> environmentWithHome(const std::string& home);

// Whether the process with this id has gone, waiting up to the bound for it.
[[nodiscard]] bool processEnds(pid_t pid, double seconds);

// The picture helpers (quorvalent-picture) decoding for the process
// `application` now, by the parent they are told of, which they keep however
// their application ends.
struct PictureHelperProcess {
    pid_t pid = 0;
    bool background = false; // started for background work
};
[[nodiscard]] std::vector<PictureHelperProcess> pictureHelpersOf(pid_t application);

// Whether the condition came true within the bound, checked every 10 ms.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition, double seconds = 10);

// The argv or envp form of the texts; points into them.
[[nodiscard]] std::vector<char*> argumentPointers(std::vector<std::string>& texts);

} // namespace qv::test
