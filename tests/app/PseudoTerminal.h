#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qv::test {

// A pseudo-terminal with one program started on it as the leader of a new
// session, whose controlling terminal it is: as a terminal window starts a
// shell or an agent.
class PseudoTerminal {
public:
    PseudoTerminal(const std::string& program, const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment);
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal(); // kills the program and what it started

    [[nodiscard]] pid_t leader() const { return m_leader; }
    // The process group the terminal gives its input to.
    [[nodiscard]] pid_t foreground() const;
    // Whether the terminal is in the agent's raw-ish mode: no line editing, no echo.
    [[nodiscard]] bool isRaw() const;

    void type(std::string_view keys) const;
    // Reads what the terminal shows until the condition holds on all of it or
    // the bound passes; whether it held.
    bool readUntil(const std::function<bool(const std::string&)>& condition, double seconds = 10);
    [[nodiscard]] const std::string& output() const { return m_output; }

private:
    int m_master = -1;
    pid_t m_leader = -1;
    std::string m_output;
};

} // namespace qv::test
