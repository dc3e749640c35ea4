#include "hook/HookAgent.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

struct FakeProcess {
    ProcStat stat;
    std::vector<std::string> arguments;
};

// The processes above a hook, by id.
ProcessLookup lookupIn(const std::map<int32_t, FakeProcess>& processes)
{
    const auto* known = &processes;
    return {
        [known](int32_t pid) -> std::optional<ProcStat> {
            const auto it = known->find(pid);
            return it == known->end() ? std::nullopt : std::optional(it->second.stat);
        },
        [known](int32_t pid) -> std::optional<std::vector<std::string>> {
            const auto it = known->find(pid);
            return it == known->end() ? std::nullopt : std::optional(it->second.arguments);
        },
    };
}

FakeProcess process(const char* name, int32_t parent, std::vector<std::string> arguments, char state = 'S')
{
    return {ProcStat{state, parent, 1000u + static_cast<uint64_t>(parent), name, 1}, std::move(arguments)};
}

TEST(HookAgent, IsTheProcessThatRanTheHookCommand)
{
    const FakeProcess agent = process("claude", 50, {"/usr/bin/claude"});
    const FakeProcess commandShell = process("sh", 100, {"/bin/sh", "-c", "'/home/u/.quorvalent/bin/quorvalent-hook'"});
    const struct {
        const char* what;
        std::map<int32_t, FakeProcess> processes;
        std::optional<ProcessStamp> expected; // from 200 up
    } cases[] = {
        {"run by the agent itself", {{200, agent}}, ProcessStamp{200, 1050}},
        {"through sh -c", {{200, commandShell}, {100, agent}}, ProcessStamp{100, 1050}},
        {"through a login shell's -lc and sh -c",
         {{200, process("sh", 150, {"sh", "-c", "hook"})}, {150, process("bash", 100, {"-bash", "-lc", "sh -c hook"})},
          {100, agent}},
         ProcessStamp{100, 1050}},
        {"an interactive shell is an agent of its own", {{200, process("bash", 100, {"bash", "-i"})}, {100, agent}},
         ProcessStamp{200, 1100}},
        {"a shell running a script is too", {{200, process("sh", 100, {"sh", "/tmp/wrap.sh"})}, {100, agent}},
         ProcessStamp{200, 1100}},
        {"the first process is nobody's agent", {{200, process("sh", 1, {"sh", "-c", "hook"})}}, std::nullopt},
        {"a shell whose parent is gone", {{200, commandShell}}, std::nullopt},
        {"an agent that has ended", {{200, commandShell}, {100, process("claude", 50, {}, 'Z')}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hookAgent(200, lookupIn(c.processes)), c.expected) << c.what;
}

TEST(HookAgent, AnEndlessChainOfShellsHasNoAgent)
{
    std::map<int32_t, FakeProcess> processes;
    for (int32_t pid = 200; pid > 100; --pid)
        processes[pid] = process("sh", pid - 1, {"sh", "-c", "x"});
    EXPECT_FALSE(hookAgent(200, lookupIn(processes)));
}

TEST(HookAgent, CommandShells)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool expected;
    } cases[] = {
        {"sh", {"/bin/sh", "-c", "x"}, true},       {"dash", {"sh", "-ec", "x"}, true},
        {"bash", {"bash", "--norc", "-c", "x"}, true}, {"zsh", {"-zsh", "-lc", "x"}, true},
        {"sh", {"/bin/sh"}, false},                 {"bash", {"bash", "script", "-c"}, false},
        {"bash", {"bash", "--command"}, false},     {"claude", {"claude", "-c"}, false},
        {"sh", {"sh", "-"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isCommandShell(c.name, c.arguments), c.expected) << c.name << " " << c.arguments.size();
}

} // namespace
} // namespace qv
