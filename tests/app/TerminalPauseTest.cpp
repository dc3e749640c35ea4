#include "app/agents/AgentControl.h"
#include "tests/app/PseudoTerminal.h"
#include "tests/app/RealProcesses.h"
#include "tests/support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <regex>
#include <unistd.h>

namespace qv {
namespace {

// Of this test process alone: tests running at the same time see each
// other's agents.
const std::string id = fmt::format("7e2a11a1-0000-4000-8000-{:012x}", ::getpid());

// Like an agent in a terminal: keys one by one without echo, a line of output
// every tenth of a second, and the terminal read between them.
const std::string agentScript =
    "stty -icanon -echo; i=0; while :; do echo tick-$i; i=$((i+1)); read -t 0.1 -n 1 k; done";

// The tick numbers the terminal showed, in order.
std::vector<int> ticks(const std::string& output)
{
    static const std::regex tick("tick-([0-9]+)");
    std::vector<int> numbers;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), tick); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoi((*it)[1]));
    return numbers;
}

int lastTick(const std::string& output)
{
    const std::vector<int> numbers = ticks(output);
    return numbers.empty() ? -1 : numbers.back();
}

// Every tick from 0 to the last, none lost and none twice.
bool unbroken(const std::string& output)
{
    const std::vector<int> numbers = ticks(output);
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != static_cast<int>(i))
            return false;
    return !numbers.empty();
}

class TerminalPause : public testing::Test {
protected:
    test::TempDir home;
    AgentControl control;

    [[nodiscard]] std::vector<std::string> environment() const
    {
        return {"HOME=" + home.path(), "PATH=/usr/bin:/bin", "TERM=dumb", "PS1=$ "};
    }

    [[nodiscard]] pid_t findAgent()
    {
        const auto pids = control.processes({}, control.table());
        return pids.contains(id) ? pids.at(id) : -1;
    }
    [[nodiscard]] bool stopped(pid_t agent) { return AgentControl::isStopped(agent, control.table()); }

    static bool ticksPast(test::PseudoTerminal& terminal, int tick)
    {
        return terminal.readUntil([tick](const std::string& output) { return lastTick(output) > tick; });
    }
};

// An agent that is the terminal's own program (started by the terminal
// window, or in a pane of a terminal multiplexer) keeps its terminal.
TEST_F(TerminalPause, AnAgentOwningItsTerminalPausesAndResumesWithItsOutput)
{
    test::PseudoTerminal terminal("/bin/bash", {"claude", "-c", agentScript, "--resume", id}, environment());
    ASSERT_TRUE(ticksPast(terminal, 3));
    const pid_t agent = findAgent();
    ASSERT_EQ(agent, terminal.leader());

    EXPECT_EQ(control.pause(agent, control.table()), (AgentControl::Signalled{1, 0}));
    ASSERT_TRUE(test::waitFor([&] { return stopped(agent); }));
    terminal.readUntil([](const std::string&) { return false; }, 0.3);
    const int atPause = lastTick(terminal.output());
    terminal.readUntil([](const std::string&) { return false; }, 0.5);
    EXPECT_EQ(lastTick(terminal.output()), atPause) << "output went on while paused";
    EXPECT_EQ(terminal.foreground(), agent);
    EXPECT_TRUE(terminal.isRaw());

    EXPECT_EQ(control.resume(agent, control.table()), (AgentControl::Signalled{1, 0}));
    EXPECT_TRUE(ticksPast(terminal, atPause + 3));
    EXPECT_FALSE(stopped(agent));
    EXPECT_EQ(terminal.foreground(), agent);
    EXPECT_TRUE(terminal.isRaw());
    EXPECT_TRUE(unbroken(terminal.output())) << terminal.output();
}

// An agent started from an interactive shell is one of the shell's jobs. A
// frozen job is no stopped one as job control goes: the shell is told
// nothing, prints nothing and keeps the agent in the foreground, so the
// agent reads the terminal again as soon as it is resumed.
TEST_F(TerminalPause, UnderAJobControlShellAFrozenAgentKeepsItsTerminal)
{
    if (!test::writableCgroups())
        GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    test::PseudoTerminal terminal("/bin/bash", {"bash", "--norc", "--noprofile", "-i"}, environment());
    ASSERT_TRUE(terminal.readUntil([](const std::string& output) { return output.find("$ ") != std::string::npos; }));
    // An agent that answers each line it reads from the terminal.
    terminal.type("(exec -a claude /bin/bash -c 'while IFS= read -r l; do echo \"heard:$l\"; done' --resume " + id +
                  ")\n");
    terminal.type("one\n");
    ASSERT_TRUE(terminal.readUntil([](const std::string& output) { return output.find("heard:one") != std::string::npos; }));
    const pid_t agent = findAgent();
    ASSERT_GT(agent, 0);
    EXPECT_EQ(terminal.foreground(), agent);

    EXPECT_EQ(control.pause(agent, control.table()), (AgentControl::Signalled{1, 0}));
    const size_t atPause = terminal.output().size();
    EXPECT_TRUE(test::isFrozen(agent));
    EXPECT_TRUE(stopped(agent)) << "the scan reports it paused";
    terminal.readUntil([](const std::string&) { return false; }, 0.5);
    const std::string whilePaused = terminal.output().substr(atPause);
    EXPECT_EQ(whilePaused.find("Stopped"), std::string::npos) << whilePaused;
    EXPECT_EQ(whilePaused.find("$ "), std::string::npos) << "no prompt: " << whilePaused;
    EXPECT_EQ(terminal.foreground(), agent);

    EXPECT_EQ(control.resume(agent, control.table()), (AgentControl::Signalled{1, 0}));
    EXPECT_FALSE(stopped(agent));
    terminal.type("two\n");
    EXPECT_TRUE(terminal.readUntil([](const std::string& output) { return output.find("heard:two") != std::string::npos; }))
        << terminal.output();
    EXPECT_EQ(terminal.foreground(), agent);
    EXPECT_EQ(test::pausedCgroup(agent), std::nullopt);
}

// Where no cgroup can be frozen, the stop signal tells the shell that its job
// stopped: the shell reports it and takes the terminal back. The continue
// signal lets the agent run on, but as a background job, and its next read of
// the terminal stops it again. Only the user's "fg" gives the agent its
// terminal back.
TEST_F(TerminalPause, WithStopSignalsAJobControlShellTakesItsTerminalBack)
{
    AgentControl control(ProcFs(), pidfdSignals(), std::string("no hierarchy in this test"));
    const auto findAgent = [&] {
        const auto pids = control.processes({}, control.table());
        return pids.contains(id) ? pids.at(id) : -1;
    };
    const auto stopped = [&](pid_t agent) { return AgentControl::isStopped(agent, control.table()); };
    test::PseudoTerminal terminal("/bin/bash", {"bash", "--norc", "--noprofile", "-i"}, environment());
    ASSERT_TRUE(terminal.readUntil([](const std::string& output) { return output.find("$ ") != std::string::npos; }));
    terminal.type("(exec -a claude /bin/bash -c '" + agentScript + "' --resume " + id + ")\n");
    ASSERT_TRUE(ticksPast(terminal, 3));
    const pid_t agent = findAgent();
    ASSERT_GT(agent, 0);
    const pid_t shell = terminal.leader();
    EXPECT_EQ(terminal.foreground(), agent);

    EXPECT_EQ(control.pause(agent, control.table()), (AgentControl::Signalled{1, 0}));
    EXPECT_TRUE(terminal.readUntil([](const std::string& output) { return output.find("Stopped") != std::string::npos; }));
    EXPECT_EQ(terminal.foreground(), shell);

    EXPECT_EQ(control.resume(agent, control.table()), (AgentControl::Signalled{1, 0}));
    // Stopped again, by the terminal this time, and the shell keeps it.
    EXPECT_TRUE(test::waitFor([&] { return test::runState(agent) == 'T'; }));
    EXPECT_TRUE(stopped(agent));
    EXPECT_EQ(terminal.foreground(), shell);

    const int before = lastTick(terminal.output());
    terminal.type("fg\n");
    EXPECT_TRUE(ticksPast(terminal, before + 3));
    EXPECT_EQ(terminal.foreground(), agent);
    EXPECT_FALSE(stopped(agent));
    EXPECT_TRUE(unbroken(terminal.output())) << terminal.output();
}

} // namespace
} // namespace qv
